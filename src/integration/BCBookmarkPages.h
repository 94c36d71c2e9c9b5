#pragma once
// Received URLs kept as bookmarks: an index page with one row per contact
// who sent URLs (the date of the last one) and one page per contact with a
// row per URL, both grown from templates, and Internet shortcut files.
// Where the Bookmarks key names no pages, they live under the data folder
// from templates of the program's own, so received URLs are kept from the
// first run. Texts and addresses are HTML-escaped; only http, https and ftp
// addresses become links.
#include <string>

class BCContact;

// Host paths of the pages: the folder of the contacts' pages, the index
// page's template ("Menu"), a contact page's template ("User") and the
// index page ("Dest").
struct BCBookmarkPaths {
  std::string folder, menu, user, dest;
};

// The paths the Bookmarks key gives, or the defaults (their templates
// written when missing); false when neither can be had.
bool BookmarkPaths(BCBookmarkPaths* out);

// 1 written; 0 when a page could not be updated; -1 without pages.
int AddBookmarkToPages(BCContact* contact, const char* address, const char* description);
int UpdateBookmarkIndexPage(const BCBookmarkPaths& paths, BCContact* contact, const char* address,
                            const char* description, const std::string& today);
int UpdateContactBookmarkPage(const BCBookmarkPaths& paths, BCContact* contact, const char* address,
                              const char* description, const std::string& today);

// "[InternetShortcut]", CR LF, "URL=" and the address (its CR and LF
// dropped), no line end after it.
std::string InternetShortcutText(const char* address);
// 1 when the shortcut file (a host path) was written.
int WriteInternetShortcut(const std::string& path, const char* address);

// Text for a page: &, <, >, " and ' as entities.
std::string HtmlEscaped(const char* text);
