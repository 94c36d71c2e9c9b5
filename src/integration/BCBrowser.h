#pragma once
// The browser bridge: opens addresses in the user's browser and reads what
// it shows. A browser that registers a DDE application for http is spoken
// to over the program's own DDE instance (open, then bring the window
// forward); otherwise, or when that conversation cannot be had, the address
// goes to the desktop's opener. Every call runs on the user-interface
// thread.
#include <string>
#include <vector>

class BCContact;
class BCDDEConv;
class BCDDEServer;

class BCBrowser {
 public:
  BCBrowser(BCDDEServer* server, std::string service, std::string openTopic, std::string infoTopic);
  virtual ~BCBrowser();
  BCBrowser(const BCBrowser&) = delete;
  BCBrowser& operator=(const BCBrowser&) = delete;

  // 1 when the desktop's opener took the address.
  virtual int OpenDirect(const char* address);
  virtual int Init();
  virtual void Cleanup() {}
  // The bookmark pages (a name and a received address): 1 written, -1 not.
  virtual int AddBookmark(BCContact* contact, const char* description, const char* address, int makeSafe);
  // 1 opened, -1 failed (or refused: an address another user could not
  // send). Without a DDE browser the desktop's opener is used.
  virtual int OpenUrl(const char* address);
  // The address and title of the page the browser shows: 1 when it said,
  // 0 without a window-information topic, -1 when it could not be asked.
  virtual int GetWindowInfo(char* address, int addressSize, char* title, int titleSize);
  // The addresses the user typed recently, appended: 1, or -1 when the
  // browser keeps none that can be read.
  virtual int GetUrlHistory(std::vector<std::string>* urls, int* count);

  // Whether addresses can be opened at all (a DDE topic or the desktop's
  // opener): the web buttons are enabled by it.
  int HasOpenTopic() const;
  const std::string& MailCommand() const { return m_mailCommand; }
  const std::string& Service() const { return m_service; }

 protected:
  int ReadHistory(const char* key, const char* format, std::vector<std::string>* urls, int* count);

 private:
  // Opens a conversation with (service, topic); null when it cannot.
  BCDDEConv* Connect(const std::string& topic);
  void Drop();

  int m_openTopic = 0;
  std::string m_mailCommand;
  BCDDEServer* m_server = nullptr;
  BCDDEConv* m_conv = nullptr;
  std::string m_service;
  std::string m_infoTopic;
  std::string m_urlTopic;
};

// The two browsers known by name: they keep their typed addresses under
// keys of their own; the second opens directly with its registered http
// command.
class BCExplorerBrowser : public BCBrowser {
 public:
  explicit BCExplorerBrowser(BCDDEServer* server);
  int GetUrlHistory(std::vector<std::string>* urls, int* count) override;
};

class BCNetscapeBrowser : public BCBrowser {
 public:
  explicit BCNetscapeBrowser(BCDDEServer* server);
  int OpenDirect(const char* address) override;
  int GetUrlHistory(std::vector<std::string>* urls, int* count) override;
};

// The bridge of the http handler registered under HKEY_CLASSES_ROOT, its
// Init done; conversations on the server's instance.
BCBrowser* CreateBrowserBridge(BCDDEServer* server);

// The program's bridge, made on first use on the program's DDE server.
extern BCBrowser* g_Browser;
BCBrowser& Browser();
// Deletes the bridge (exit, or a test that changed the registry).
void DeleteBrowserBridge();

// An address with "://" or ":\" or any scheme stays as it is, any other
// gets "http://" in front; every backslash becomes a slash.
std::string NormalizeUrl(const char* text);

// The default value of HKEY_CLASSES_ROOT mailto\shell\open\command.
std::string GetMailCommand();
// Runs the mail command with "mailto:" and the address (or "mailto:a")
// in place of its first "%1" (or as its last argument): 1 when it started,
// 0 without a command.
int BuildMailCommand(const std::string& mailCommand, const char* address);
// A mail program (a path) with its parameter template, the address in place
// of "%e"; without a program, or when it cannot start, the mail command.
int ShellOpen(const char* address, const char* program, const char* parameters);
