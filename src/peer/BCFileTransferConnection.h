#pragma once
// BCFileTransferConnection: one side of a file transfer over a direct TCP
// connection. The sender (S) offers its file list entry by entry and sends
// the data of each accepted file in frames of at most 2048 bytes, as its
// worker window paces it; the receiver (R) makes folders, asks about files
// that exist already, and writes what arrives below its receive folder and
// nowhere else. Progress goes to the owner window as WM_TRANSFER_LINK_EVENT
// status codes (BCFileTransferCodes.h).
//
// At full speed S reads a file in large blocks and queues many data frames
// at once (fewer for the first blocks of a file), which go out in few sends; R reads ahead many frames per receive
// and writes the file in large blocks. The frames are the same as one by
// one; progress is told once per block instead of once per frame.
//
// R writes a new or replaced file under a temporary name in its folder and
// renames it over the target after the last byte, so that a stop, a skip or
// a lost connection never costs the old file; the temporary file of an
// interrupted receive counts as the existing file, so that it can be
// resumed. Received files keep the sender's last-write time.
#include <string>
#include <vector>

#include "data/BCFileList.h"
#include "data/BCFileStream.h"
#include "data/BCMemoryStream.h"
#include "net/BCTcpSocket.h"
#include "peer/BCFileTransferCodes.h"
#include "peer/BCReceivedPath.h"

class BCFileTransferConnection : public BCTcpSocket {
 public:
  // The sender's side: takes the file list.
  BCFileTransferConnection(BCFileList* files, UINT message, HWND owner, BCConnectionSettings* settings,
                           BCPeerAddress* peer);
  // The receiver's side, accepted by the listener.
  BCFileTransferConnection(BCConnectionSettings* settings, BCPeerAddress* peer, UINT message, HWND owner);
  ~BCFileTransferConnection() override;

  void OnReceive(int error) override;
  void OnClosed(int error) override;
  void OnConnected(int code) override;
  void OnSent(DWORD tag, int error) override;
  void OnPacket(int error) override;
  void SendKeepAlive() override;
  bool TakeFrame(BYTE* frame, int length) override;

  void SetSpeed(int speed);
  void SkipCurrentFile();
  void OnUserAnswer(int answer, int number, const char* path);
  void SendNextData();
  void SetReceiveFolder(const char* folder) { m_receiveFolder = folder ? folder : ""; }
  // A connection the worker does not take: it reads and reports nothing.
  void Refuse();
  // The speed this side starts with, sent with the first packet.
  void PresetSpeed(int speed) { m_speed = speed; }

  bool IsSender() const { return m_files != nullptr; }
  bool IsDone() const { return m_phase == Phase::Done; }
  int GetSpeed() const { return m_speed; }
  XferBytes GetCarriedBytes() const { return m_carried; }
  int GetCurrentNumber() const { return m_current; }
  int GetCompletedCount() const { return m_completed; }

  // The temporary name a file is received under, in its own folder.
  static std::string PartialName(const std::string& name);

 private:
  enum class Phase { Idle, AwaitInitReply, AwaitInit, AwaitHeader, AwaitFileReply, AwaitAnswer, Data, Done };

  void ClearCounters();
  // Tells the progress noted so far before the code itself.
  LRESULT Status(int code, LPARAM value);
  // The byte counts after a frame, told with the next status or at the end
  // of the frames that one notice brought.
  void NoteProgress();
  void TellProgress();
  // Hands an owned object over; freed when nobody takes it.
  void StatusOwned(int code, void* object);
  void Fault(int fault);

  // S
  void OnInitReply();
  void SendFileHeader();
  void OnFileReply();
  void StartData(int offset);
  void QueueData(bool first);
  // Queues count frames from the block read, framed here.
  void QueueFrames(int count, int bytes);
  void PaceNext(DWORD tag);
  // R
  void OnInit();
  void OnFileHeader();
  void RefuseEntry();
  void MakeFolder();
  void CheckExistingFile();
  bool OpenTargetFile(int answer, const char* path);
  void SendFileReply(int answer);
  void OnData(const BYTE* bytes, int count);
  // The received bytes go to the file through a block; false when writing failed.
  bool WriteTarget(const BYTE* bytes, size_t n);
  bool FlushTarget();
  void CompleteFile();
  void CloseTarget(bool dropPartial);
  // both
  void NextFile();
  void Finish();
  void OnSkipFile();
  void OnSpeed();
  void QueueSpeed();
  BCFileEntry* ListEntry() const { return m_files->GetEntry(m_current - 1); }
  XferBytes EntrySize() const;
  bool Transferring() const { return m_phase == Phase::AwaitFileReply || m_phase == Phase::AwaitAnswer || m_phase == Phase::Data; }

  BCFileList* m_files = nullptr;
  BCFileEntry m_entry;
  std::string m_receiveFolder;
  Phase m_phase = Phase::Idle;

  // S: the file being read.
  BCFileStream m_source;
  BCMemoryStream m_block;
  int m_blockFrames = 1;
  XferBytes m_position = 0;
  // R: the file being written, in its open folder.
  BCReceivedPath m_path;
  int m_targetFolder = -1;
  int m_target = -1;
  std::string m_targetName;  // the name the file gets at its end
  std::string m_writeName;   // the name it is written under
  std::string m_localPath;   // for the user and the programs told of it
  std::vector<BYTE> m_unwritten;

  int m_speed = XFER_SPEED_MAX;
  int m_count = 0;
  XferBytes m_total = 0;
  XferBytes m_finishedBytes = 0;
  XferBytes m_carried = 0;
  int m_current = 0;
  int m_folderCount = 0;
  int m_completed = 0;
  int m_remembered = XFER_ANSWER_NONE;
  bool m_progressDue = false;
  XferBytes m_progressAll = 0;
  XferBytes m_progressFile = 0;
};
