/*
 * Fills two tables with functions that forward to the browser bridge. The bridge is fetched inside
 * each call, so filling the tables does not create it. The integration entries turn the bridge's
 * negative results into 0, whereas OpenUrl hands its result on unchanged, -1 included.
 */
#include "integration/BCBridgeEntries.h"

#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCIntegrationSeam.h"
#include "integration/BCBrowser.h"

void FillBridgeEntries(BCIntegrationSeamOps& ops) {
  ops.BookmarkUrl = [](BCContact* contact, const char* description, const char* url) {
    return Browser().AddBookmark(contact, description, url, 0) > 0 ? 1 : 0;
  };
  ops.GetUrlHistory = [](std::vector<std::string>* urls) {
    int count = 0;
    // Returns the number read, so 0 stands for an empty history as well as an unreadable one.
    return Browser().GetUrlHistory(urls, &count) > 0 ? count : 0;
  };
  ops.GetBrowserWindowInfo = [](char* address, int addressSize, char* title, int titleSize) {
    return Browser().GetWindowInfo(address, addressSize, title, titleSize) > 0 ? 1 : 0;
  };
  ops.OpenMailProgram = [](const char* mailerPath) { return ShellOpen(nullptr, mailerPath, nullptr) > 0 ? 1 : 0; };
}

void FillBridgeDesktopEntries(BCDesktopOps& ops) {
  ops.HasBrowser = [] { return Browser().HasOpenTopic(); };
  ops.OpenUrl = [](const char* url) { return Browser().OpenUrl(url); };
}
