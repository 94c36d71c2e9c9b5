#pragma once
// The menu-data library: the web-link menu rows, the other directories, the
// default POP3 server and a version name. Texts stay in the library's
// storage; a caller that keeps one takes a copy.
//
// The library is a resource module of its own: LoadResource makes it the
// source of resources, and the caller puts its own handle back afterwards
// (BCLibraryResources does both).
#include "platform/kernel/WinTypes.h"

class CImageList;

const char* GetDllVersionName();

// The web-link commands are GetMenuSystemStart() + i for each link i, all
// within GetMenuSystemStart() .. GetMenuSystemEnd(); their heading is
// GetMenuSystemSeperator(). No other menu item uses these ids.
UINT GetMenuSystemStart();
UINT GetMenuSystemEnd();
UINT GetMenuSystemSeperator();

// The library's module handle, and the call that makes it the source of
// resources (AfxSetResourceHandle).
HINSTANCE GetMenuDataModule();
void LoadResource();

// The image that holds the link pictures, picture i for link i; null until
// BCMenuSystemIconsLoad::LoadImages has made it.
CImageList* GetiIconsImageList();

class BCListOfData {
 public:
  static const char* GetPopAddressName();
  // Directory i, or the end marker past the last.
  static const char* ReadSearchDirList(int i);
  static const char* GetEndListName();
  // Directory i's search page, null outside the list.
  static const char* ReadSearchDirListWWW(int i);
  // The main directory: its name and its search page.
  static const char* DirectoryName();
  static const char* OpenDirectorySearchURL();
};

class BCMenuConectedToURL {
 public:
  static int GetNumberOfMenus();
  static const char* GetSeperatorName();
  // Caption and address of link i; null outside 0 .. GetNumberOfMenus() - 1.
  static const char* GetMenuURLName(int i);
  static const char* GetDirWWW(int i);
};

class BCMenuSystemIconsLoad {
 public:
  // Makes the pictures' image list once (later calls keep it); false when
  // it cannot be made.
  static bool LoadImages();
  // Frees the image list (at exit).
  static void FreeImages();
};

// While it lives the library is the source of resources; the handle noted
// when it was made comes back when it goes, however the scope is left.
class BCLibraryResources {
 public:
  BCLibraryResources();
  ~BCLibraryResources();
  BCLibraryResources(const BCLibraryResources&) = delete;
  BCLibraryResources& operator=(const BCLibraryResources&) = delete;

 private:
  HINSTANCE m_noted;
};
