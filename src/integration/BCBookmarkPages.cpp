/*
 * Records received addresses by editing HTML pages line by line as text, with comment markers and
 * the closing table tag showing where to write. AddBookmarkToPages settles the paths, then the
 * index page is updated, and if that succeeds the contact's own page follows. Each page is built
 * whole in memory and put in place by a rename, and a page without the expected marker or tag is
 * not rewritten. Text from contacts and messages passes through HtmlEscaped before it enters a
 * page.
 */
#include "integration/BCBookmarkPages.h"

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/BCDesktopStarts.h"
#include "data/BCContact.h"
#include "data/BCTime.h"
#include "platform/system/WinFiles.h"

namespace {

// Left without its ">" because the contact's number comes next: the full mark "<!UINDATE12>" then
// cannot match inside the one for contact 123.
constexpr const char* kUinDate = "<!UINDATE";
constexpr const char* kUinDateEnd = "<!UINDATEEND>";
constexpr const char* kTableEnd = "</TABLE>";
constexpr const char* kUserName = "<!USERNAME>";
constexpr int kPathSize = 512;
constexpr int kDateSize = 64;

constexpr const char* kIndexTemplate =
    "<HTML>\n<HEAD><TITLE>ZEL Incoming Bookmarks</TITLE></HEAD>\n<BODY>\n<H1>Incoming Bookmarks</H1>\n"
    "<TABLE BORDER=\"1\" CELLPADDING=\"4\">\n<TR><TH>From</TH><TH>Last URL received</TH></TR>\n</TABLE>\n"
    "</BODY>\n</HTML>\n";
constexpr const char* kUserTemplate =
    "<HTML>\n<HEAD><TITLE>Incoming Bookmarks</TITLE></HEAD>\n<BODY>\n<H1>Bookmarks from <!USERNAME></H1>\n"
    "<TABLE BORDER=\"1\" CELLPADDING=\"4\">\n<TR><TH>URL</TH><TH>Description</TH><TH>Received</TH></TR>\n"
    "</TABLE>\n</BODY>\n</HTML>\n";

namespace fs = std::filesystem;

// A missing value and an empty one both give an empty string, which BookmarkPaths takes as not
// configured.
std::string ReadValue(const char* name) {
  char value[kPathSize] = "";
  if (!ReadBookmarkValue(value, sizeof value, name) || !value[0]) return {};
  return platform::HostPath(value);
}

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // The flush comes before the test because a write error, such as a full disk, may show up when
  // the buffer goes out; a file that could not be opened gives false here too.
  return static_cast<bool>(out.flush());
}

bool EnsureTemplate(const std::string& path, const char* text) {
  std::error_code error;
  // An existing template is never overwritten, so changes a user made to it stay.
  return fs::exists(path, error) || WriteText(path, text);
}

bool IsLinkScheme(const std::string& address) {
  for (const char* scheme : {"http://", "https://", "ftp://"}) {
    const std::size_t n = std::char_traits<char>::length(scheme);
    if (address.size() > n && strncasecmp(address.c_str(), scheme, n) == 0) return true;
  }
  return false;
}

std::string Today() {
  char date[kDateSize] = "";
  BCTime().FormatDate(date, sizeof date, ZONE_LOCAL);
  return date;
}

std::string IndexRow(BCContact* contact, const std::string& today) {
  const std::string number = std::to_string(contact->m_number);
  // The date stands between the contact's mark and the end marker; the next update looks for
  // exactly this pair, so both must stay in the row.
  return "<TR ALIGN=\"Center\" VALIGN=\"Middle\">\n<TD ALIGN=\"Center\" VALIGN=\"Middle\"> <A HREF=\"" + number +
         ".html\">" + HtmlEscaped(contact->GetDisplayName()) + "</A> </TD>\n<TD ALIGN=\"Center\" VALIGN=\"Middle\">" +
         kUinDate + number + ">" + HtmlEscaped(today.c_str()) + kUinDateEnd + "</TD>\n</TR>\n";
}

std::string UrlRow(const char* address, const char* description, const std::string& today) {
  const std::string shown = HtmlEscaped(address);
  // The address is escaped for the attribute as well as for the text, as a quote in it would end
  // the HREF early. With a scheme outside the list, such as "javascript:", it is shown as plain
  // text.
  const std::string link = IsLinkScheme(address ? address : "") ? "<A HREF=\"" + shown + "\">" + shown + "</A>" : shown;
  return "<TR ALIGN=\"Center\" VALIGN=\"Middle\"> \n<TD ALIGN=\"Center\" VALIGN=\"Middle\"> " + link +
         " </TD>\n<TD ALIGN=\"Center\" VALIGN=\"Middle\">\"" + HtmlEscaped(description) +
         "\"</TD>\n<TD ALIGN=\"Center\" VALIGN=\"Middle\">" + HtmlEscaped(today.c_str()) + "</TD>\n</TR>\n";
}

// Replaces the page with the new text through a temporary file beside it.
bool ReplaceFile(const std::string& path, const std::string& text) {
  // Being in the same folder keeps the rename within one file system, and the old page stays whole
  // until the new text has been written out.
  const std::string temp = path + ".tmp";
  if (!WriteText(temp, text)) {
    std::remove(temp.c_str());
    return false;
  }
  std::error_code error;
  fs::rename(temp, path, error);
  if (error) std::remove(temp.c_str());
  return !error;
}

bool ReadLines(const std::string& path, std::vector<std::string>* lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Binary mode leaves a CR at the end of each line of a CR LF page, so the page keeps its line
  // ends when "\n" is added back. A last line without a line end gains one.
  for (std::string line; std::getline(in, line);) lines->push_back(line);
  return true;
}

}  // namespace

std::string HtmlEscaped(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    switch (*p) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += *p;
    }
  }
  return out;
}

bool BookmarkPaths(BCBookmarkPaths* out) {
  BCBookmarkPaths paths{ReadValue(nullptr), ReadValue("Menu"), ReadValue("User"), ReadValue("Dest")};
  // The four values count as a set: if one is missing, the defaults replace them all.
  if (!paths.folder.empty() && !paths.menu.empty() && !paths.user.empty() && !paths.dest.empty()) {
    *out = paths;
    return true;
  }
  const std::string folder = platform::DataDir() + "/Bookmarks";
  std::error_code error;
  // The error is not looked at here: without the folder the templates cannot be written, and the
  // checks below then return false.
  fs::create_directories(folder, error);
  paths = {folder, folder + "/index-template.html", folder + "/contact-template.html", folder + "/index.html"};
  if (!EnsureTemplate(paths.menu, kIndexTemplate) || !EnsureTemplate(paths.user, kUserTemplate)) return false;
  *out = paths;
  return true;
}

int AddBookmarkToPages(BCContact* contact, const char* address, const char* description) {
  BCBookmarkPaths paths;
  if (!contact || !BookmarkPaths(&paths)) return -1;
  return UpdateBookmarkIndexPage(paths, contact, address, description, Today());
}

int UpdateBookmarkIndexPage(const BCBookmarkPaths& paths, BCContact* contact, const char* address,
                            const char* description, const std::string& today) {
  std::error_code error;
  // The first bookmark starts the index as a copy of its template. A failed copy shows up in the
  // next step, where the page cannot be read.
  if (!fs::exists(paths.dest, error)) fs::copy_file(paths.menu, paths.dest, error);
  std::vector<std::string> lines;
  if (!ReadLines(paths.dest, &lines)) return 0;
  const std::string mark = kUinDate + std::to_string(contact->m_number) + ">";
  // Searching copies lines until the contact's mark or the table's end turns up, skipping drops
  // the rest of an old date that runs over several lines, and done copies what remains.
  enum { kSearching, kSkipping, kDone } state = kSearching;
  std::string page;
  for (const std::string& line : lines) {
    if (state == kSearching && line.find(mark) != std::string::npos) {
      const std::size_t at = line.find(mark);
      // With mark "<!UINDATE7>", the line "<!UINDATE7>old<!UINDATEEND></TD>" becomes
      // "<!UINDATE7>new<!UINDATEEND></TD>": both markers are kept for the next update.
      page += line.substr(0, at) + mark + HtmlEscaped(today.c_str());
      const std::size_t end = line.find(kUinDateEnd, at);
      if (end != std::string::npos) {
        page += line.substr(end) + "\n";
        state = kDone;
      } else {
        state = kSkipping;
      }
    } else if (state == kSearching && line.find(kTableEnd) != std::string::npos) {
      // The table ended before a mark was seen, so the contact has no row yet and gets one as the
      // table's last. The mark is looked for up to the first "</TABLE>", so contact rows have to
      // be in the page's first table.
      const std::size_t at = line.find(kTableEnd);
      page += line.substr(0, at) + IndexRow(contact, today) + line.substr(at) + "\n";
      state = kDone;
    } else if (state == kSkipping) {
      const std::size_t end = line.find(kUinDateEnd);
      if (end == std::string::npos) continue;
      page += line.substr(end) + "\n";
      state = kDone;
    } else {
      page += line + "\n";
    }
  }
  // Ending in the searching state means no table, and in the skipping state a date without its end
  // marker; in both cases the page on disk stays as it was.
  if (state != kDone || !ReplaceFile(paths.dest, page)) return 0;
  return UpdateContactBookmarkPage(paths, contact, address, description, today);
}

int UpdateContactBookmarkPage(const BCBookmarkPaths& paths, BCContact* contact, const char* address,
                              const char* description, const std::string& today) {
  const std::string pagePath = paths.folder + "/" + std::to_string(contact->m_number) + ".html";
  std::vector<std::string> lines;
  std::error_code error;
  // A contact's first bookmark builds the page from the template, with the display name in place
  // of the first name marker. A template without that marker gives 0 before anything is written.
  if (!fs::exists(pagePath, error)) {
    if (!ReadLines(paths.user, &lines)) return 0;
    bool named = false;
    for (std::string& line : lines) {
      const std::size_t at = line.find(kUserName);
      if (at == std::string::npos) continue;
      line = line.substr(0, at) + HtmlEscaped(contact->GetDisplayName()) + " " +
             line.substr(at + std::char_traits<char>::length(kUserName));
      named = true;
      break;
    }
    if (!named) return 0;
  } else if (!ReadLines(pagePath, &lines)) {
    return 0;
  }
  std::string page;
  bool added = false;
  for (const std::string& line : lines) {
    // Once the row is in, later "</TABLE>" lines are copied unchanged, so a page with several
    // tables gets the row in the first one only.
    const std::size_t at = added ? std::string::npos : line.find(kTableEnd);
    if (at == std::string::npos) {
      page += line + "\n";
      continue;
    }
    page += line.substr(0, at) + UrlRow(address, description, today) + line.substr(at) + "\n";
    added = true;
  }
  return added && ReplaceFile(pagePath, page) ? 1 : 0;
}

std::string InternetShortcutText(const char* address) {
  std::string url;
  // A line break in the address would start a new line in the shortcut file and could add entries
  // of its own.
  for (const char* p = address ? address : ""; *p; ++p)
    if (*p != '\r' && *p != '\n') url += *p;
  return "[InternetShortcut]\r\nURL=" + url;
}

int WriteInternetShortcut(const std::string& path, const char* address) {
  if (WriteText(path, InternetShortcutText(address))) return 1;
  // Leaves no partly written shortcut behind.
  std::remove(path.c_str());
  return 0;
}
