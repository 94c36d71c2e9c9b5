// zelctl: DDE and WM_COPYDATA from the command line, on the platform's own
// calls. See README.md for the commands, options and exit codes.
#include "platform/ipc/IpcSingleInstance.h"
#include "platform/ipc/IpcWindows.h"
#include "platform/ipc/WinDde.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinMessages.h"
#include "platform/kernel/WinSync.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <spawn.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The process exit codes. main returns them so that a script can tell a partner that was not found
// from one that refused or one that was too slow.
enum Exit { kOk = 0, kUsage = 1, kUnreached = 2, kDeclined = 3, kTimeout = 4, kNoInterface = 5 };

// main sets this once, before a command runs. Data and Print both read it, so --hex changes how
// arguments are read as well as how received bytes are printed.
bool g_hex = false;
// DdeInitialize fills this in and takes zero on entry as a request for a new instance, so it has
// to stay zero until then.
DWORD g_instance = 0;

// The loop variable is unsigned so that a byte above 0x7f cannot become a negative index. Byte
// 0x1f gives index 1, then index 15, and so "1f".
std::string ToHex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Reads two digits per byte, so "4a6F" becomes "Jo", empty text becomes no bytes, and an odd
// length is refused. After a failure the output may hold the bytes read so far, so callers drop it
// when this returns false.
bool FromHex(const std::string& text, std::string* bytes) {
  if (text.size() % 2) return false;
  bytes->clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    char pair[3] = {text[i], text[i + 1], 0};
    char* end = nullptr;
    long v = std::strtol(pair, &end, 16);
    if (*end) return false;
    bytes->push_back(static_cast<char>(v));
  }
  return true;
}

// Prints a line: the words, then the data as text or hex.
void Print(const std::string& words, const std::string& data) {
  // The line is written by length, because the data may hold zero bytes that would cut a C string
  // short. The flush lets a program reading a pipe see each line at once, and it also matters
  // before _exit, which does not flush stdio.
  std::string line = words;
  line += ' ';
  line += g_hex ? ToHex(data) : data;
  line += '\n';
  fwrite(line.data(), 1, line.size(), stdout);
  fflush(stdout);
}

void PrintLine(const std::string& line) {
  fwrite(line.data(), 1, line.size(), stdout);
  fputc('\n', stdout);
  fflush(stdout);
}

// The command line split in two: words keeps its order with the command at index 0, and options
// maps names without their dashes to values. When an option is repeated, the last one wins.
struct Args {
  std::vector<std::string> words;
  std::map<std::string, std::string> options;
  bool Has(const std::string& name) const { return options.count(name) != 0; }
  // The fallback applies only when the option is absent. A bare "--count" yields an empty string,
  // which strtoul then reads as 0.
  std::string Get(const std::string& name, const std::string& fallback = "") const {
    auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
  }
};

// Options are "--name" or "--name=value".
Args Parse(int argc, char** argv) {
  Args args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--", 0) == 0) {
      auto eq = a.find('=');
      // For "--count=3" the equals sign is at 7, so the name is the 5 characters from index 2 and
      // the value is "3". Only the first equals sign splits, so a value may contain more of them.
      args.options[a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2)] =
          eq == std::string::npos ? "" : a.substr(eq + 1);
    } else {
      args.words.push_back(a);
    }
  }
  return args;
}

// Turns an argument into the bytes to send or store. It can fail only with --hex, and callers must
// check for that before they use the bytes.
bool Data(const std::string& text, std::string* bytes) {
  if (!g_hex) {
    *bytes = text;
    return true;
  }
  return FromHex(text, bytes);
}

// RegisterClipboardFormat gives the same number for the same name in each program, which is how
// both ends of a conversation can agree on a named format.
UINT Format(const Args& args) {
  std::string name = args.Get("format");
  return name.empty() ? CF_TEXT : RegisterClipboardFormat(name.c_str());
}

std::string Text(HSZ hsz) {
  char buffer[256];
  DWORD n = DdeQueryString(g_instance, hsz, buffer, sizeof buffer, CP_WINANSI);
  return std::string(buffer, n);
}

// Copies the contents out so that the caller can free or return the handle afterwards. The length
// comes from DdeAccessData, not from a terminator, and data that cannot be accessed reads as
// empty.
std::string Bytes(HDDEDATA data) {
  DWORD size = 0;
  LPBYTE p = DdeAccessData(data, &size);
  std::string bytes = p ? std::string(reinterpret_cast<char*>(p), size) : "";
  DdeUnaccessData(data);
  return bytes;
}

// --- client -------------------------------------------------------------

std::vector<std::string> g_received;

HDDEDATA CALLBACK ClientCallback(UINT type, UINT, HCONV, HSZ, HSZ item, HDDEDATA data, ULONG_PTR, ULONG_PTR) {
  if (type == XTYP_ADVDATA) {
    Print("advdata " + Text(item), Bytes(data));
    g_received.push_back(Bytes(data));
    // The callback's return type is a data handle, but for this transaction the value is a set of
    // status flags, hence the cast. DDE_FACK tells the server that the update was taken.
    return reinterpret_cast<HDDEDATA>(DDE_FACK);
  }
  if (type == XTYP_DISCONNECT) PrintLine("disconnect");
  return nullptr;
}

// Maps a DDEML error to an exit code. The four acknowledgement timeouts share kTimeout, and a code
// not listed here counts as kUnreached.
int Exit(UINT error) {
  switch (error) {
    case DMLERR_NO_CONV_ESTABLISHED: return kUnreached;
    case DMLERR_NOTPROCESSED: return kDeclined;
    case DMLERR_DATAACKTIMEOUT:
    case DMLERR_POKEACKTIMEOUT:
    case DMLERR_EXECACKTIMEOUT:
    case DMLERR_ADVACKTIMEOUT: return kTimeout;
    default: return kUnreached;
  }
}

int Client(const std::string& command, const Args& args) {
  // This counts the words after the command, so the check below adds one for the command itself:
  // "poke S T I D" has 5 words and needs 4 + 1. The check must come first because the code below
  // indexes words directly.
  std::size_t need = command == "poke" ? 4 : command == "execute" ? 3 : 3;
  if (args.words.size() < need + 1) return kUsage;
  HSZ service = DdeCreateStringHandle(g_instance, args.words[1].c_str(), CP_WINANSI);
  HSZ topic = DdeCreateStringHandle(g_instance, args.words[2].c_str(), CP_WINANSI);
  HCONV conv = DdeConnect(g_instance, service, topic, nullptr);
  if (!conv) {
    PrintLine("no conversation");
    return kUnreached;
  }
  DWORD timeout = static_cast<DWORD>(std::strtoul(args.Get("timeout", "5000").c_str(), nullptr, 10));
  // Only the poke branch looks at this. There it replaces the timeout with TIMEOUT_ASYNC, so
  // success means the transaction was started, not that the server has acknowledged it.
  bool async = args.Has("async");
  DWORD result = 0;
  UINT format = Format(args);
  int code = kOk;
  if (command == "execute") {
    std::string bytes;
    if (!Data(args.words[3], &bytes)) return kUsage;
    // The terminator is part of the command and is counted in its size, so "[open]" goes out as 7
    // bytes. ServerCallback takes it off again.
    bytes.push_back('\0');
    HDDEDATA ok = DdeClientTransaction(reinterpret_cast<LPBYTE>(bytes.data()), static_cast<DWORD>(bytes.size()), conv,
                                       nullptr, 0, XTYP_EXECUTE, timeout, &result);
    code = ok ? kOk : Exit(DdeGetLastError(g_instance));
    PrintLine(ok ? "acknowledged" : "not processed");
  } else {
    HSZ item = DdeCreateStringHandle(g_instance, args.words[3].c_str(), CP_WINANSI);
    if (command == "request") {
      HDDEDATA data = DdeClientTransaction(nullptr, 0, conv, item, format, XTYP_REQUEST, timeout, &result);
      if (data) {
        // The bytes are copied and printed before the handle is freed. The client owns the result
        // of a synchronous request and has to free it itself.
        Print("data", Bytes(data));
        DdeFreeDataHandle(data);
      } else {
        code = Exit(DdeGetLastError(g_instance));
        PrintLine("not processed");
      }
    } else if (command == "poke") {
      std::string bytes;
      if (!Data(args.words[4], &bytes)) return kUsage;
      HDDEDATA ok = DdeClientTransaction(reinterpret_cast<LPBYTE>(bytes.data()), static_cast<DWORD>(bytes.size()),
                                         conv, item, format, XTYP_POKE, async ? TIMEOUT_ASYNC : timeout, &result);
      code = ok ? kOk : Exit(DdeGetLastError(g_instance));
      PrintLine(ok ? (async ? "started" : "acknowledged") : "not processed");
    } else if (command == "advise") {
      HDDEDATA ok = DdeClientTransaction(nullptr, 0, conv, item, format, XTYP_ADVSTART, timeout, &result);
      if (!ok) {
        PrintLine("refused");
        code = Exit(DdeGetLastError(g_instance));
      } else {
        PrintLine("advising");
        // Without --count, one update is enough. The loop tests the count before it calls
        // GetMessage, so it does not block when enough updates have already arrived, and a count
        // of 0 skips the wait altogether.
        std::size_t count = std::strtoul(args.Get("count", "1").c_str(), nullptr, 10);
        MSG msg;
        while (g_received.size() < count && GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
        if (args.Has("stop")) {
          DdeClientTransaction(nullptr, 0, conv, item, format, XTYP_ADVSTOP, timeout, &result);
          PrintLine("stopped");
        }
      }
    } else {
      return kUsage;
    }
  }
  DdeDisconnect(conv);
  return code;
}

int List(const Args& args) {
  // A null handle is a wildcard for DdeConnectList. An empty first word therefore means any
  // service, which lets a topic be given without naming a service.
  HSZ service = args.words.size() > 1 && !args.words[1].empty()
                    ? DdeCreateStringHandle(g_instance, args.words[1].c_str(), CP_WINANSI)
                    : nullptr;
  HSZ topic = args.words.size() > 2 ? DdeCreateStringHandle(g_instance, args.words[2].c_str(), CP_WINANSI) : nullptr;
  HCONVLIST list = DdeConnectList(g_instance, service, topic, nullptr, nullptr);
  if (!list) return kUnreached;
  // Passing null gets the first conversation, and passing the previous one gets the next, until
  // null ends the walk. The list must stay connected until the loop is done.
  for (HCONV conv = DdeQueryNextServer(list, nullptr); conv; conv = DdeQueryNextServer(list, conv)) {
    CONVINFO info{};
    // DDEML reads cb to learn which size of structure the caller has, so it must be set before the
    // query.
    info.cb = sizeof info;
    DdeQueryConvInfo(conv, QID_SYNC, &info);
    PrintLine(Text(info.hszSvcPartner) + "|" + Text(info.hszTopic));
  }
  DdeDisconnectList(list);
  return kOk;
}

// --- server -------------------------------------------------------------

struct Server {
  std::string service;
  std::vector<std::string> topics;
  std::map<std::string, std::string> values;  // "topic|item" folded by the caller's spelling
  std::string stall, exitOn;
  bool executeOk = true;
  std::size_t exitAfter = 0, transactions = 0;
  HSZ hszService = nullptr;
} g_server;


// DDE names are compared without regard to case, so a client may spell the topic differently from
// the command line.
bool HasTopic(const std::string& topic) {
  for (auto& t : g_server.topics)
    if (strcasecmp(t.c_str(), topic.c_str()) == 0) return true;
  return false;
}

// Scans the whole map because the keys keep the spelling they were given while the match ignores
// case. The first bar divides the key, so an item may contain a bar but a topic cannot. The
// pointer leads into the map, so a poke can write through it.
std::string* FindValue(HSZ topic, HSZ item) {
  for (auto& [key, value] : g_server.values) {
    auto bar = key.find('|');
    if (strcasecmp(key.substr(0, bar).c_str(), Text(topic).c_str()) == 0 &&
        strcasecmp(key.substr(bar + 1).c_str(), Text(item).c_str()) == 0)
      return &value;
  }
  return nullptr;
}

// Runs for each request, advise request, poke and execute before the reply is made, so --exit-on
// and --stall leave the client without an answer. An execute passes its command text as the item.
// With a limit of 2, the second call posts the quit message, yet that transaction is still
// answered, because the loop sees the quit only after the callback returns.
void Counted(const std::string& item) {
  ++g_server.transactions;
  if (!g_server.exitOn.empty() && strcasecmp(item.c_str(), g_server.exitOn.c_str()) == 0) {
    PrintLine("exiting");
    // Ends the process at once, with no reply, no DdeDisconnect and no DdeUninitialize, so that
    // the client is left with a partner that has vanished.
    _exit(0);
  }
  if (!g_server.stall.empty() && strcasecmp(item.c_str(), g_server.stall.c_str()) == 0) {
    PrintLine("stalling");
    // This blocks the thread that dispatches messages, so every conversation of this server stops,
    // not only the one that named the item. The loop is needed because pause returns after a
    // handled signal.
    for (;;) pause();
  }
  if (g_server.exitAfter && g_server.transactions >= g_server.exitAfter) PostQuitMessage(0);
}

HDDEDATA CALLBACK ServerCallback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data, ULONG_PTR,
                                 ULONG_PTR) {
  switch (type) {
    case XTYP_CONNECT:
      PrintLine("connect " + Text(hsz1));
      return reinterpret_cast<HDDEDATA>(HasTopic(Text(hsz1)) ? TRUE : FALSE);
    // Answers with one service and topic pair for each topic that fits; a null topic handle fits
    // them all. The array must end with a pair of null handles, so two matching topics make three
    // entries.
    case XTYP_WILDCONNECT: {
      std::vector<HSZPAIR> pairs;
      for (auto& t : g_server.topics)
        if (!hsz1 || strcasecmp(t.c_str(), Text(hsz1).c_str()) == 0)
          pairs.push_back(HSZPAIR{g_server.hszService, DdeCreateStringHandle(g_instance, t.c_str(), CP_WINANSI)});
      pairs.push_back(HSZPAIR{nullptr, nullptr});
      return DdeCreateDataHandle(g_instance, reinterpret_cast<LPBYTE>(pairs.data()),
                                 static_cast<DWORD>(pairs.size() * sizeof(HSZPAIR)), 0, nullptr, 0, 0);
    }
    case XTYP_CONNECT_CONFIRM:
      return nullptr;
    case XTYP_DISCONNECT:
      PrintLine("disconnect");
      return nullptr;
    case XTYP_REQUEST:
    case XTYP_ADVREQ: {
      std::string item = Text(hsz2);
      // DDEML raises XTYP_ADVREQ itself after DdePostAdvise to fetch the new value for a link. It
      // is not printed, as it is no request from a client, but it still counts towards --count.
      if (type == XTYP_REQUEST) PrintLine("request " + Text(hsz1) + " " + item);
      Counted(item);
      std::string* value = FindValue(hsz1, hsz2);
      if (!value) return nullptr;
      return DdeCreateDataHandle(g_instance, reinterpret_cast<LPBYTE>(value->data()),
                                 static_cast<DWORD>(value->size()), 0, hsz2, format, 0);
    }
    case XTYP_POKE: {
      std::string item = Text(hsz2), bytes = Bytes(data);
      Print("poke " + Text(hsz1) + " " + item, bytes);
      Counted(item);
      std::string* value = FindValue(hsz1, hsz2);
      // A poke can only change a value that already exists; a "set" line on standard input can
      // also add one.
      if (!value) return reinterpret_cast<HDDEDATA>(DDE_FNOTPROCESSED);
      *value = bytes;
      CONVINFO info{};
      info.cb = sizeof info;
      DdeQueryConvInfo(conv, QID_SYNC, &info);
      // The new value is stored before this call, because DdePostAdvise leads back into this
      // callback with XTYP_ADVREQ, which reads it. No advise is posted when the conversation is
      // with this same instance.
      if (!(info.wStatus & ST_ISSELF)) DdePostAdvise(g_instance, hsz1, hsz2);
      return reinterpret_cast<HDDEDATA>(DDE_FACK);
    }
    case XTYP_EXECUTE: {
      std::string bytes = Bytes(data);
      // Removes the terminator that the client sent, so that the printed text is clean and the
      // comparison in Counted can match the plain command.
      if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
      Print("execute " + Text(hsz1), bytes);
      Counted(bytes);
      return reinterpret_cast<HDDEDATA>(g_server.executeOk ? DDE_FACK : DDE_FNOTPROCESSED);
    }
    case XTYP_ADVSTART:
      PrintLine("advstart " + Text(hsz1) + " " + Text(hsz2));
      // A link is accepted only for an item that has a value, since a later XTYP_ADVREQ would
      // otherwise have nothing to send.
      return reinterpret_cast<HDDEDATA>(FindValue(hsz1, hsz2) ? TRUE : FALSE);
    case XTYP_ADVSTOP:
      PrintLine("advstop " + Text(hsz1) + " " + Text(hsz2));
      return nullptr;
    default:
      return nullptr;
  }
}

constexpr UINT kSetMessage = WM_APP + 1;

// serve SERVICE TOPIC[,TOPIC...] [TOPIC|ITEM=VALUE ...]; stdin lines
// "set TOPIC ITEM VALUE" change a value and post an advise.
int Serve(const Args& args) {
  if (args.words.size() < 3) return kUsage;
  g_server.service = args.words[1];
  std::string topics = args.words[2];
  // For "A,B" the steps are "A" with at moving to 2, then "B" with at moving to 4, which is past
  // the size of 3 and ends the loop. Empty names, as in "A,,B", are skipped.
  for (std::size_t at = 0; at <= topics.size();) {
    auto comma = topics.find(',', at);
    if (comma == std::string::npos) comma = topics.size();
    if (comma > at) g_server.topics.push_back(topics.substr(at, comma - at));
    at = comma + 1;
  }
  for (std::size_t i = 3; i < args.words.size(); ++i) {
    auto eq = args.words[i].find('=');
    // The bar must come before the first equals sign. A missing bar gives npos, which is greater
    // than any position, so it is refused by the same test. In "T|I=a=b" the value is "a=b".
    if (eq == std::string::npos || args.words[i].find('|') > eq) return kUsage;
    std::string value;
    if (!Data(args.words[i].substr(eq + 1), &value)) return kUsage;
    g_server.values[args.words[i].substr(0, eq)] = value;
  }
  g_server.stall = args.Get("stall");
  g_server.exitOn = args.Get("exit-on");
  g_server.executeOk = !args.Has("execute-fail");
  g_server.exitAfter = std::strtoul(args.Get("count", "0").c_str(), nullptr, 10);
  g_server.hszService = DdeCreateStringHandle(g_instance, g_server.service.c_str(), CP_WINANSI);
  // Registered only after the topics and values are in place, because clients may connect from
  // here on.
  DdeNameService(g_instance, g_server.hszService, nullptr, DNS_REGISTER);
  // Taken here because inside the lambda the call would name the reader thread instead.
  DWORD self = GetCurrentThreadId();
  // getline blocks, so it needs a thread of its own. That thread only posts lines to the main
  // thread, as DDEML calls must be made on the thread that initialised the instance and g_server
  // has no lock. It is detached because a blocked read could not be joined at exit. The end of
  // standard input stops this thread but not the server.
  std::thread([self] {
    std::string line;
    while (std::getline(std::cin, line)) {
      PostThreadMessage(self, kSetMessage, 0, reinterpret_cast<LPARAM>(new std::string(line)));
    }
  }).detach();
  PrintLine("ready");
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    // A message posted to a thread has no window, which tells it apart from a window message with
    // the same number.
    if (msg.message == kSetMessage && !msg.hwnd) {
      // Takes over the string that the reader thread allocated, so it is freed on every way out of
      // this block.
      std::unique_ptr<std::string> line(reinterpret_cast<std::string*>(msg.lParam));
      char topic[256], item[256];
      int used = 0;
      if (std::sscanf(line->c_str(), "set %255s %255s %n", topic, item, &used) == 2 && used > 0) {
        std::string value;
        if (!Data(line->substr(used), &value)) continue;
        g_server.values[std::string(topic) + "|" + item] = value;
        HSZ t = DdeCreateStringHandle(g_instance, topic, CP_WINANSI);
        HSZ i = DdeCreateStringHandle(g_instance, item, CP_WINANSI);
        DdePostAdvise(g_instance, t, i);
        DdeFreeStringHandle(g_instance, t);
        DdeFreeStringHandle(g_instance, i);
        PrintLine("set");
      }
      continue;
    }
    DispatchMessage(&msg);
  }
  return kOk;
}

// --- WM_COPYDATA --------------------------------------------------------

struct Listener {
  LRESULT result = 1;
  std::string sendBack;
  std::size_t count = 0, received = 0;
  HWND hwnd = nullptr;
  bool stall = false;
  bool destroy = false;
} g_listener;

// Posted by ListenProc to its own thread, so that Listen destroys the window from its loop and not
// while the procedure is still handling a block.
constexpr UINT kDestroyMessage = WM_APP + 2;

// SendMessage keeps the sender waiting until this returns, so the value returned is the "result"
// the sender prints, and the block has to be copied or used before then.
LRESULT CALLBACK ListenProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COPYDATA) return DefWindowProc(hwnd, message, wParam, lParam);
  const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  // The length comes from cbData, as the block need not end in a zero byte. A null pointer is read
  // as an empty block.
  std::string block(static_cast<const char*>(cds->lpData ? cds->lpData : ""), cds->lpData ? cds->cbData : 0);
  char words[96];
  std::snprintf(words, sizeof words, "block %llu 0x%08llx", static_cast<unsigned long long>(cds->dwData),
                static_cast<unsigned long long>(wParam));
  Print(words, block);
  if (g_listener.stall) {
    PrintLine("stalling");
    for (;;) pause();
  }
  // wParam carries the sender's window, so there is nowhere to reply when it is zero. The reply
  // goes out before this procedure returns, while the first sender is still inside its own
  // SendMessage.
  if (!g_listener.sendBack.empty() && wParam) {
    std::string back = g_listener.sendBack;
    COPYDATASTRUCT reply{cds->dwData, static_cast<DWORD>(back.size()), back.data()};
    LRESULT r = SendMessage(reinterpret_cast<HWND>(wParam), WM_COPYDATA, reinterpret_cast<WPARAM>(hwnd),
                            reinterpret_cast<LPARAM>(&reply));
    PrintLine("sent back " + std::to_string(r));
  }
  // With a count of 0 the right side is not evaluated and the listener has no limit. With
  // --destroy the limit removes the window but posts no quit message, so the process goes on
  // running without it.
  if (g_listener.count && ++g_listener.received >= g_listener.count) {
    if (g_listener.destroy)
      PostThreadMessage(GetCurrentThreadId(), kDestroyMessage, 0, 0);
    else
      PostQuitMessage(0);
  }
  return g_listener.result;
}

HWND MakeWindow(const std::string& title) {
  WNDCLASS wc{};
  wc.lpfnWndProc = ListenProc;
  wc.lpszClassName = "ZelctlWindow";
  RegisterClass(&wc);
  return CreateWindowEx(0, "ZelctlWindow", title.c_str(), 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

int Listen(const Args& args) {
  if (args.words.size() < 2) return kUsage;
  // Base 0 accepts decimal as well as 0x numbers, here and for the handles.
  g_listener.result = std::strtoll(args.Get("result", "1").c_str(), nullptr, 0);
  if (!Data(args.Get("send-back"), &g_listener.sendBack)) return kUsage;
  g_listener.count = std::strtoul(args.Get("count", "0").c_str(), nullptr, 10);
  g_listener.hwnd = MakeWindow(args.words[1]);
  char line[64];
  // Printed so that another run can pass this text as --handle or --send-to, both of which read
  // the 0x form.
  std::snprintf(line, sizeof line, "handle 0x%08llx",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(g_listener.hwnd)));
  PrintLine(line);
  g_listener.stall = args.Has("stall");
  g_listener.destroy = args.Has("destroy");
  // Sends one block from this window before the loop starts, which gives the receiver a window
  // that can take a reply.
  if (args.Has("send-to")) {
    std::string bytes;
    if (!Data(args.Get("data"), &bytes)) return kUsage;
    HWND to = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(args.Get("send-to").c_str(), nullptr, 0)));
    COPYDATASTRUCT cds{1, static_cast<DWORD>(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
    LRESULT r = SendMessage(to, WM_COPYDATA, reinterpret_cast<WPARAM>(g_listener.hwnd), reinterpret_cast<LPARAM>(&cds));
    PrintLine("result " + std::to_string(r));
  }
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    if (msg.message == kDestroyMessage && !msg.hwnd) {
      DestroyWindow(g_listener.hwnd);
      PrintLine("destroyed");
      continue;
    }
    DispatchMessage(&msg);
  }
  DestroyWindow(g_listener.hwnd);
  return kOk;
}

// copydata (--title=T | --handle=H) DWDATA DATA
int CopyData(const Args& args) {
  if (args.words.size() < 3) return kUsage;
  HWND target = nullptr;
  if (args.Has("handle"))
    target = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(args.Get("handle").c_str(), nullptr, 0)));
  else if (args.Has("title"))
    target = FindWindow(nullptr, args.Get("title").c_str());
  // Reached when neither option was given, when the title matched no window, or when the handle
  // was zero. A given handle takes precedence over a title.
  if (!target) {
    PrintLine("no window");
    return kUnreached;
  }
  // The receiver gets this window as wParam and may send a block back to it. ListenProc then
  // prints that block, possibly before the "result" line.
  g_listener.hwnd = MakeWindow(args.Get("reply-title", ""));
  std::string bytes;
  if (!Data(args.words[2], &bytes)) return kUsage;
  COPYDATASTRUCT cds{static_cast<ULONG_PTR>(std::strtoull(args.words[1].c_str(), nullptr, 0)),
                     static_cast<DWORD>(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
  LRESULT result = SendMessage(target, WM_COPYDATA, reinterpret_cast<WPARAM>(g_listener.hwnd),
                               reinterpret_cast<LPARAM>(&cds));
  PrintLine("result " + std::to_string(result));
  // Zero is the conventional WM_COPYDATA answer for a block that was not accepted, so it becomes
  // kDeclined.
  return result ? kOk : kDeclined;
}

// The start-up steps of the client: the first copy holds the lock and
// serves "ZEL", topic "ZEL_ADDUSER"; a later copy hands its file name (or
// "RUN") over and exits.
int SingleInstance(const Args& args) {
  platform::ipc::UseSharedMutexes();
  HANDLE mutex = CreateMutex(nullptr, TRUE, "Local\\Kestrovan ZEL Mutex");
  // Must directly follow CreateMutex, before another call can change the last error.
  bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  // Ownership is given up at once, since the test is whether the name exists, not who owns it. The
  // open handle keeps the name alive until CloseHandle after Serve.
  ReleaseMutex(mutex);
  std::string command = args.words.size() > 1 ? args.words[1] : "RUN";
  if (existed) {
    UINT error = DdeInitialize(&g_instance, ClientCallback, APPCMD_CLIENTONLY, 0);
    if (error != DMLERR_NO_ERROR) return kNoInterface;
    HSZ service = DdeCreateStringHandle(g_instance, "ZEL", CP_WINANSI);
    HSZ topic = DdeCreateStringHandle(g_instance, "ZEL_ADDUSER", CP_WINANSI);
    HCONV conv = DdeConnect(g_instance, service, topic, nullptr);
    command.push_back('\0');
    // When there is no conversation the transaction is skipped, and the hand-over is reported as
    // failed in the same way as a refused command.
    bool done = conv && DdeClientTransaction(reinterpret_cast<LPBYTE>(command.data()),
                                             static_cast<DWORD>(command.size()), conv, nullptr, 0, XTYP_EXECUTE,
                                             5000, nullptr);
    if (conv) DdeDisconnect(conv);
    DdeUninitialize(g_instance);
    PrintLine(done ? "handed over" : "hand-over failed");
    return done ? kOk : kUnreached;
  }
  if (args.Has("spawn")) {
    // A program this copy starts must not keep the lock.
    pid_t child = 0;
    char* argv[] = {const_cast<char*>("sleep"), const_cast<char*>("60"), nullptr};
    if (posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ) == 0)
      PrintLine("child " + std::to_string(child));
  }
  UINT error = DdeInitialize(&g_instance, ServerCallback, APPCLASS_STANDARD, 0);
  if (error != DMLERR_NO_ERROR) return kNoInterface;
  // Serve reads its names from index 1, so the first word only fills the command's place. No
  // options are passed on, so this server has no count, stall or exit item.
  Args serve;
  serve.words = {"serve", "ZEL", "ZEL_ADDUSER"};
  PrintLine("first");
  int code = Serve(serve);
  CloseHandle(mutex);
  return code;
}

// On standard error after a wrong command line; on standard output when asked
// for (--help).
int Usage(FILE* to = stderr) {
  std::fputs(
      "usage: zelctl [--hex] [--format=NAME] [--timeout=MS] COMMAND ...\n"
      "  execute SERVICE TOPIC COMMAND\n"
      "  request SERVICE TOPIC ITEM\n"
      "  poke SERVICE TOPIC ITEM DATA [--async]\n"
      "  advise SERVICE TOPIC ITEM [--count=N] [--stop]\n"
      "  list [SERVICE [TOPIC]]\n"
      "  serve SERVICE TOPIC[,TOPIC...] [TOPIC|ITEM=VALUE...] [--stall=ITEM] [--exit-on=ITEM]\n"
      "        [--execute-fail] [--count=N]\n"
      "  copydata (--title=TITLE | --handle=H) DWDATA DATA\n"
      "  listen TITLE [--result=N] [--send-back=DATA] [--count=N] [--send-to=H --data=DATA] [--stall] [--destroy]\n"
      "  single-instance [FILE] [--spawn]\n"
      "  --help  this text\n",
      to);
  return to == stderr ? kUsage : kOk;
}

}  // namespace

// Each kind of command starts only the interface it needs. single-instance calls DdeInitialize
// itself, because only the mutex shows whether it will be server or client; copydata and listen
// need windows but no DDE; the rest share one DDE set-up here.
int main(int argc, char** argv) {
  Args args = Parse(argc, argv);
  // Tested before the check for words, as "zelctl --help" has none.
  if (args.Has("help")) return Usage(stdout);
  if (args.words.empty()) return Usage();
  g_hex = args.Has("hex");
  const std::string& command = args.words[0];
  int code;
  if (command == "single-instance") {
    code = SingleInstance(args);
  } else if (command == "copydata" || command == "listen") {
    std::string error;
    if (!platform::ipc::UseInterProgramWindows(&error)) {
      std::fprintf(stderr, "zelctl: %s\n", error.c_str());
      return kNoInterface;
    }
    code = command == "listen" ? Listen(args) : CopyData(args);
  } else {
    bool serving = command == "serve";
    // The role is fixed at this point: only serve gets the server callback, and APPCMD_CLIENTONLY
    // keeps the other commands from being offered conversations.
    UINT error = DdeInitialize(&g_instance, serving ? ServerCallback : ClientCallback,
                               serving ? APPCLASS_STANDARD : APPCMD_CLIENTONLY, 0);
    if (error != DMLERR_NO_ERROR) {
      std::fprintf(stderr, "zelctl: the DDE interface cannot start (error 0x%04x)\n", error);
      return kNoInterface;
    }
    if (serving)
      code = Serve(args);
    else if (command == "list")
      code = List(args);
    else if (command == "execute" || command == "request" || command == "poke" || command == "advise")
      code = Client(command, args);
    else
      code = Usage();
    if (code == kUsage) Usage();
    DdeUninitialize(g_instance);
  }
  return code;
}
