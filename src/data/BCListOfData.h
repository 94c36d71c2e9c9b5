#pragma once
// The menu-data library: the web-link menu rows, the other directories, the
// default POP3 server and a version name. Texts stay in the library's storage.

const char* GetDllVersionName();

class BCListOfData {
 public:
  static const char* GetPopAddressName();
  static const char* ReadSearchDirList(int i);
  static const char* GetEndListName();
};
