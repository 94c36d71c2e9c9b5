#pragma once
// Until the program has a browser object of its own, the desktop's opener
// stands in for it: a browser is there when the opener is, and an address
// goes to it only as another user may send one (http, https, ftp or
// mailto), as its one argument.
void InstallDesktopBrowser();
