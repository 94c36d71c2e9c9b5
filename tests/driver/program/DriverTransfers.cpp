/*
 * Carries out the driver's file-transfer commands by opening the program's own windows or by
 * setting the owner's options. A direct send goes straight to a loopback port, while a send to a
 * contact first asks him through a hidden window that holds the file list until his reply arrives.
 * The list passes from hand to hand, so the code holding it must either give it on or free it.
 * Answers beginning with "error" say what stopped a command.
 */
#include "DriverTransfers.h"

#include <memory>
#include <sstream>
#include <vector>

#include "DriverLines.h"
#include "core/BCIncomingEvents.h"
#include "core/BCRequests.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCPeerSeam.h"
#include "data/BCConnectionSettings.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCFileList.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "net/BCSocketApi.h"
#include "platform/afx/AfxWnd.h"

namespace driver {

namespace {

constexpr DWORD kLoopback = 0x0100007F;  // 127.0.0.1 as stored

BCConnectionSettings* Settings() {
  auto* settings = new BCConnectionSettings;
  settings->m_address.m_connection = 4;
  if (g_CurrentOwner) g_CurrentOwner->FillConnectionSettings(settings);
  return settings;
}

// Gives a list that the caller must free or pass on, or null with the error text set. One unusable
// path drops the whole list.
BCFileList* ListOf(std::istringstream& in, std::string* error) {
  auto* files = new BCFileList;
  int count = 0;
  // Paths are split at white space, so one with a space in it cannot be given.
  for (std::string p; in >> p; ++count) {
    if (!files->AddPath(p.c_str())) {
      *error = "error " + p + (files->m_tooLarge ? " is 2 GiB or larger" : " cannot be read");
      delete files;
      return nullptr;
    }
  }
  if (count == 0) {
    *error = "error no paths";
    delete files;
    return nullptr;
  }
  return files;
}

std::string Receive(const std::string& folder) {
  if (folder.empty()) return "error receive needs a folder";
  int port = OpenFileReceiveWindow(mainwnd::GetRelayWindow(), Settings(), folder.c_str(), 0, g_OwnerKeyPath, "driver");
  if (port <= 0) return "error no receive window: " + std::to_string(port);
  // The port comes back in network byte order: on a little-endian machine 20480 (0x5000) is
  // written as 80 (0x0050).
  return "ok " + std::to_string(g_SocketApi.ntohs(static_cast<USHORT>(port)));
}

std::string SendTo(const std::string& rest) {
  std::istringstream in(rest);
  int port = 0;
  in >> port;
  if (port <= 0 || port > 0xFFFF) return "error send-to needs a port and paths";
  std::string error;
  BCFileList* files = ListOf(in, &error);
  if (!files) return error;
  BCPeerAddress address;
  address.m_ip = address.m_realIp = kLoopback;
  address.m_connectPort = address.m_port = port;
  address.m_protocolVersion = 6;
  int opened = OpenFileSendWindow(mainwnd::GetRelayWindow(), Settings(), &address, 0, files, g_OwnerKeyPath);
  return opened > 0 ? "ok" : "error no send window: " + std::to_string(opened);
}

// Stands where the file send window will: it asks the contact, and on his
// acceptance starts the send with the port and value of his answer. Writes
// "file-reply UIN STATUS" when the answer comes; deletes itself then.
class FileRequester : public CWnd {
 public:
  FileRequester(DWORD uin, BCFileList* files) : m_uin(uin), m_files(files) {
    // Zero-sized and without a visible style: the window is there only to receive the reply
    // message.
    CreateEx(0, AfxRegisterWndClass(0), "driver file request", 0, 0, 0, 0, 0, nullptr, nullptr);
  }
  ~FileRequester() override { delete m_files; }

 protected:
  LRESULT OnReply(WPARAM, LPARAM lParam) {
    // The reply belongs to this handler and is freed when it returns, whatever the status.
    std::unique_ptr<BCEventRecord> reply(reinterpret_cast<BCEventRecord*>(lParam));
    auto* answer = dynamic_cast<BCFileRequestEvent*>(reply.get());
    int status = reply ? reply->m_result : -1;
    Out("file-reply " + std::to_string(m_uin) + " " + std::to_string(status));
    BCContact* contact = FindContact(m_uin);
    if (answer && contact && static_cast<DWORD>(status) == PEER_STATUS_ACCEPTED) {
      StartFileSend(contact, m_files, answer->m_port, answer->m_reply2);
      // The list has been given to the send, so the destructor must not delete it as well.
      m_files = nullptr;
    }
    // Ends in PostNcDestroy, which deletes the object, so no member may be used after it.
    DestroyWindow();
    return 0;
  }
  void PostNcDestroy() override { delete this; }

 private:
  DWORD m_uin;
  BCFileList* m_files;

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FileRequester, CWnd)
  ON_MESSAGE(WM_PEER_REPLY, OnReply)
END_MESSAGE_MAP()

std::string SendFiles(const std::string& rest) {
  std::istringstream in(rest);
  unsigned long uin = 0;
  in >> uin;
  BCContact* contact = uin ? FindContact(static_cast<DWORD>(uin)) : nullptr;
  if (!contact) return "error send-files needs a listed contact";
  std::string error;
  BCFileList* files = ListOf(in, &error);
  if (!files) return error;
  std::string names;
  // Only entries whose subfolder is an empty string are named, joined as in "a.txt, b.txt"; a null
  // or a real subfolder leaves the entry out.
  for (int i = 0; i < files->GetCount(); ++i)
    if (files->GetEntry(i)->m_subFolder && !*files->GetEntry(i)->m_subFolder) names += std::string(names.empty() ? "" : ", ") + files->GetEntry(i)->m_name;
  int total = static_cast<int>(files->m_totalSize);
  // From here the requester owns the list, so the failure path destroys the window instead of
  // deleting the list.
  auto* requester = new FileRequester(static_cast<DWORD>(uin), files);
  WORD id = SendFileRequest(contact, "files", names.c_str(), total, 0, requester);
  if (!id) {
    requester->DestroyWindow();
    return "error the request could not be sent";
  }
  return "ok " + std::to_string(id);
}

// The owner's choice to take files by himself into the folder, below a
// folder per sender when asked.
std::string AcceptFiles(const std::string& rest) {
  std::istringstream in(rest);
  std::string folder, perSender;
  in >> folder >> perSender;
  if (folder.empty() || !g_CurrentOwner) return "error accept-files needs a folder";
  ReplaceString(&g_CurrentOwner->m_defaultFileDir, StrDupOrNull(folder.c_str()));
  g_CurrentOwner->m_fileOptions |= 2;
  // Any second word other than per-sender, or none, turns the folder per sender off again.
  g_CurrentOwner->m_saveUserFile = perSender == "per-sender" ? 1 : 0;
  return "ok";
}

}  // namespace

bool RunTransferCommand(const std::string& command, const std::string& rest, std::string* answer) {
  if (command == "receive") {
    *answer = Receive(rest);
    return true;
  }
  if (command == "send-to") {
    *answer = SendTo(rest);
    return true;
  }
  if (command == "send-files") {
    *answer = SendFiles(rest);
    return true;
  }
  if (command == "accept-files") {
    *answer = AcceptFiles(rest);
    return true;
  }
  return false;
}

}  // namespace driver
