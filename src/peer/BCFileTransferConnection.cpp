/*
 * Runs both ends of a file transfer over one socket, with m_phase deciding which packets of the
 * exchange are acted on. The sender announces its list, then for each entry sends a header, waits
 * for the reply and streams a file's data from the offset the reply names. The receiver checks the
 * entry, settles what happens to an existing file, writes the data and puts the file in place.
 * Both ends count entries from 1 in m_current and must stay in step. Events go to the window
 * through Status, and once the phase is Done incoming frames are ignored.
 */
#include "peer/BCFileTransferConnection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "data/BCMemoryStream.h"
#include "data/BCUtil.h"
#include "platform/kernel/WinMessages.h"
#include "platform/system/FolderFiles.h"
#include "platform/system/WinTrace.h"

namespace {

// Tags data blocks, so that PaceNext can tell them from control packets, which are queued with tag
// 0.
constexpr DWORD kDataTag = 1;
constexpr int kFastSpeed = 98;  // above it data goes as fast as it is written
// Bounds the extra reads of one notice, so a fast peer cannot keep the thread inside OnReceive.
constexpr int kReadsPerNotice = 32;
// Data frames read and queued at once at full speed.
constexpr int kFramesPerBlock = 128;
constexpr int kFrameLengthBytes = 2;
// What R gathers before it writes to the file.
constexpr size_t kWriteBlock = size_t{256} << 10;
const char kPartialSuffix[] = ".zelpart";

// A text of the wire, read whole against its limit: false when it holds a
// NUL before its end (the rest would be hidden from every check).
bool ReadWireText(BCMemoryStream& in, int limit, std::string* out) {
  // The length counts the closing NUL: "ab" comes as 3 and three bytes, and 0 stands for an empty
  // text. A bad length or a missing NUL throws, which OnPacket turns into a fault.
  std::int16_t length = in.ReadShort();
  if (length < 0 || length > limit) throw ZCException();
  out->clear();
  if (length == 0) return true;
  std::string bytes(static_cast<size_t>(length), '\0');
  in.ReadBytes(bytes.data(), length);
  if (bytes.back() != '\0') throw ZCException();
  bytes.pop_back();
  *out = bytes;
  // An inner NUL does not throw: the stream already stands behind the text, so the caller can
  // refuse this one entry and go on with the transfer.
  return bytes.find('\0') == std::string::npos;
}

void WriteWireText(BCMemoryStream& out, const char* text) {
  // Null goes out as length 0 and "" as length 1 with its NUL; ReadWireText gives an empty text
  // for both.
  if (!text) {
    out.WriteShort(0);
    return;
  }
  size_t length = std::strlen(text) + 1;
  out.WriteShort(static_cast<std::int16_t>(length));
  out.WriteBytes(text, static_cast<int>(length));
}

bool ValidSpeed(int speed) { return speed >= 0 && speed <= XFER_SPEED_MAX; }

// Each entry waits for its reply: a small frame held back for the peer's
// delayed acknowledgement would cost every file its tens of milliseconds.
void SendAtOnce(SOCKET handle) {
  BOOL on = TRUE;
  g_SocketApi.setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

}  // namespace

BCFileTransferConnection::BCFileTransferConnection(BCFileList* files, UINT message, HWND owner,
                                                   BCConnectionSettings* settings, BCPeerAddress* peer)
    : BCTcpSocket(message, owner, settings, peer) {
  ClearCounters();
  // Must follow ClearCounters, which sets m_files to null and would lose the list.
  m_files = files;
  EnableReadAhead();
}

BCFileTransferConnection::BCFileTransferConnection(BCConnectionSettings* settings, BCPeerAddress* peer,
                                                   UINT message, HWND owner)
    : BCTcpSocket(settings, peer, message, owner) {
  ClearCounters();
  m_phase = Phase::AwaitInit;
  EnableReadAhead();
}

BCFileTransferConnection::~BCFileTransferConnection() {
  // Flushes what has arrived and keeps the partial file for a later resume. The file list belongs
  // to the connection and goes with it.
  CloseTarget(false);
  delete m_files;
}

// For construction only: m_files is overwritten here without being deleted.
void BCFileTransferConnection::ClearCounters() {
  m_speed = XFER_SPEED_MAX;
  m_receiveFolder.clear();
  m_files = nullptr;
  m_count = m_current = m_folderCount = m_completed = 0;
  m_total = m_finishedBytes = m_carried = 0;
  m_remembered = XFER_ANSWER_NONE;
}

// "a.txt" becomes ".a.txt.zelpart", in the same folder as the final file, so finishing it takes
// just a rename.
std::string BCFileTransferConnection::PartialName(const std::string& name) { return "." + name + kPartialSuffix; }

LRESULT BCFileTransferConnection::Status(int code, LPARAM value) {
  // Progress still pending goes first, so the window sees byte counts before the event that
  // follows them. The send is synchronous, and its result tells StatusOwned whether the object was
  // taken.
  TellProgress();
  return ::SendMessage(m_window, WM_TRANSFER_LINK_EVENT, static_cast<WPARAM>(code), value);
}

void BCFileTransferConnection::NoteProgress() {
  // Only notes the figures; TellProgress sends the latest pair, so many frames from one read cost
  // two messages. m_finishedBytes leaves out the current file: 5000 finished and 2048 into this
  // one gives 7048.
  m_progressDue = true;
  m_progressAll = m_finishedBytes + m_position;
  m_progressFile = m_position;
}

void BCFileTransferConnection::TellProgress() {
  if (!m_progressDue) return;
  m_progressDue = false;
  ::SendMessage(m_window, WM_TRANSFER_LINK_EVENT, XFER_EVT_BYTES_ALL, static_cast<LPARAM>(m_progressAll));
  ::SendMessage(m_window, WM_TRANSFER_LINK_EVENT, XFER_EVT_BYTES_FILE, static_cast<LPARAM>(m_progressFile));
}

void BCFileTransferConnection::StatusOwned(int code, void* object) {
  LPARAM value = reinterpret_cast<LPARAM>(object);
  // A zero result means that nobody took the object, so it is still ours to free.
  if (!Status(code, value)) FreeTransferEvent(code, value);
}

XferBytes BCFileTransferConnection::EntrySize() const {
  // The sender's current entry lives in its list, the receiver's in m_entry. Folders and negative
  // sizes count as 0 bytes.
  const BCFileEntry& entry = IsSender() ? *ListEntry() : m_entry;
  return entry.IsFolder() ? 0 : std::max(entry.m_size, 0);
}

void BCFileTransferConnection::Fault(int fault) {
  TRACE("File transfer ended: fault %d in phase %d\n", fault, static_cast<int>(m_phase));
  CloseTarget(false);
  m_source.Close();
  // Set before Close, so that an OnClosed that follows finds Done and does not report a second
  // ending.
  m_phase = Phase::Done;
  Close();
  Status(XFER_EVT_WAITING, 0);
  Status(XFER_EVT_FAULT, fault);
}

// Ends the exchange without a status message, unlike Fault.
void BCFileTransferConnection::Refuse() {
  m_phase = Phase::Done;
  Close();
}

void BCFileTransferConnection::OnReceive(int error) {
  BCTcpSocket::OnReceive(error);
  TellProgress();
  // What waits already is read now, not one read per notice; the progress
  // goes after each read.
  for (int more = 0; more < kReadsPerNotice && m_state == SOCKET_STATE_CONNECTED && m_hSocket != INVALID_SOCKET;
       ++more) {
    // The loop tests the socket again on each round because a frame read here can end in Fault,
    // which closes it.
    int read = ReadFrames(0);
    TellProgress();
    if (read != 1) break;
  }
}

bool BCFileTransferConnection::TakeFrame(BYTE* frame, int length) {
  // Data goes straight from the read-ahead to the file; the rest as packets.
  if (IsSender() || length < 1 || frame[0] != XFER_PKT_DATA) return false;
  // After the end, data is still reported as taken, so it is dropped here and does not come back
  // as a packet.
  if (m_phase != Phase::Done) OnData(frame + 1, length - 1);
  return true;
}

// --- packets in ---------------------------------------------------------------------------

void BCFileTransferConnection::OnPacket(int error) {
  if (error || m_phase == Phase::Done) return;
  BCMemoryStream& in = m_receive;
  in.Seek(0);
  try {
    BYTE code = in.ReadByte();
    switch (code) {
      case XFER_PKT_INIT:
        // A packet that belongs to the other role is ignored, not treated as a fault.
        if (!IsSender()) OnInit();
        break;
      case XFER_PKT_INIT_REPLY:
        if (IsSender()) OnInitReply();
        break;
      case XFER_PKT_FILE_HEADER:
        if (!IsSender()) OnFileHeader();
        break;
      case XFER_PKT_FILE_REPLY:
        if (IsSender()) OnFileReply();
        break;
      case XFER_PKT_SKIP_FILE:
        OnSkipFile();
        break;
      case XFER_PKT_SPEED:
        OnSpeed();
        break;
      case XFER_PKT_DATA:
        if (!IsSender()) OnData(m_receive.GetBuffer() + 1, GetFrameLength() - 1);
        break;
      default:
        break;  // later codes are not ours to read
    }
  } catch (const ZCException&) {
    Fault(XFER_FAULT_UNREADABLE);
  }
}

// --- the sender ----------------------------------------------------------------------------

void BCFileTransferConnection::OnConnected(int code) {
  if (!IsSender() || m_phase != Phase::Idle) return;
  if (code != CONNECT_OK) {
    TRACE("File transfer connection failed: %d\n", code);
    m_phase = Phase::Done;
    Status(XFER_EVT_WAITING, 0);
    Status(XFER_EVT_FAULT, XFER_FAULT_CONNECT);
    return;
  }
  SendAtOnce(m_hSocket);
  m_count = m_files->GetCount();
  m_total = m_files->m_totalSize;
  m_current = 1;
  Status(XFER_EVT_STARTED, 0);
  m_send.WriteByte(XFER_PKT_INIT);
  m_send.WriteInt(0);
  m_send.WriteInt(m_count);
  // The total travels as 32 bits and OnInit reads it back as unsigned: 3,000,000,000 goes out as
  // -1,294,967,296 and arrives as 3,000,000,000.
  m_send.WriteInt(static_cast<std::int32_t>(m_total));
  m_send.WriteInt(m_speed);
  WriteWireText(m_send, m_settings->m_address.m_displayName);
  m_phase = Phase::AwaitInitReply;
  QueuePacket(0, 1);
}

void BCFileTransferConnection::OnInitReply() {
  if (m_phase != Phase::AwaitInitReply) return;
  int speed = m_receive.ReadInt();
  std::string nick;
  ReadWireText(m_receive, XFER_NICK_LIMIT, &nick);
  if (ValidSpeed(speed)) Status(XFER_EVT_SPEED, speed);
  StatusOwned(XFER_EVT_NICK, StrDupOrNull(nick.c_str()));
  // With an empty list no header follows; the receiver finishes by itself too, right after its
  // reply.
  if (m_count == 0) {
    Finish();
    return;
  }
  // Sent before the receiver's speed is adopted, so the first header still carries the sender's
  // own speed.
  SendFileHeader();
  if (ValidSpeed(speed)) m_speed = speed;
}

void BCFileTransferConnection::SendFileHeader() {
  BCFileEntry* entry = ListEntry();
  Status(XFER_EVT_AWAITING_ANSWER, 0);
  Status(XFER_EVT_WAITING, 0);
  m_send.WriteByte(XFER_PKT_FILE_HEADER);
  m_send.WriteByte(static_cast<BYTE>(entry->IsFolder() ? FILE_KIND_FOLDER : FILE_KIND_FILE));
  WriteWireText(m_send, entry->m_name ? entry->m_name : "");
  WriteWireText(m_send, entry->m_subFolder ? entry->m_subFolder : "");
  m_send.WriteInt(entry->m_size);
  m_send.WriteInt(entry->m_time);
  m_send.WriteInt(m_speed);
  // The window gets a copy to own, as the entry itself stays in the list.
  StatusOwned(XFER_EVT_FILE_ENTRY, entry->Clone());
  Status(XFER_EVT_FILE_NUMBER, m_current);
  m_phase = Phase::AwaitFileReply;
  QueuePacket(0, 1);
}

void BCFileTransferConnection::OnFileReply() {
  if (m_phase != Phase::AwaitFileReply) return;
  int offset = m_receive.ReadInt();
  int flag = m_receive.ReadInt();
  m_receive.ReadInt();  // R's speed: the sender keeps its own
  if (flag != XFER_REPLY_SEND && flag != XFER_REPLY_SKIP) {
    Fault(XFER_FAULT_BROKEN);
    return;
  }
  BCFileEntry* entry = ListEntry();
  // For a folder the flag makes no difference: it is counted and the next entry follows, for no
  // data belongs to it.
  if (entry->IsFolder()) {
    ++m_folderCount;
    NextFile();
  } else if (flag == XFER_REPLY_SEND) {
    Status(XFER_EVT_SEND_START, 0);
    StartData(offset);
  } else {
    NextFile();
  }
}

void BCFileTransferConnection::StartData(int offset) {
  BCFileEntry* entry = ListEntry();
  char path[FILE_PATH_BUFFER];
  // Seeking past the end succeeds here and would make the count negative.
  bool usable = offset >= 0 && offset <= entry->m_size && entry->FullPath(path, sizeof path);
  if (usable) {
    try {
      m_source.Open(path, TAG_READ);
      if (offset && !m_source.Seek(offset)) usable = false;
    } catch (const ZCException&) {
      usable = false;
    }
  }
  if (!usable) {
    // The open may have worked and only the seek failed, so the source is closed in either case. A
    // file that cannot be sent costs a skip, not the transfer.
    m_source.Close();
    SkipCurrentFile();
    return;
  }
  m_position = offset;
  m_phase = Phase::Data;
  m_blockFrames = 1;
  QueueData(true);
}

void BCFileTransferConnection::QueueData(bool first) {
  XferBytes size = EntrySize();
  // Blocks start at one frame with each file and double up to the largest:
  // the first bytes show at the other side at once.
  const int frames = m_speed > kFastSpeed ? m_blockFrames : 1;
  m_blockFrames = std::min(m_blockFrames * 2, kFramesPerBlock);
  // At full speed a file of 5000 bytes goes as a block of 2048 and then, with two frames allowed,
  // the remaining 2952 as frames of 2048 and 904.
  int want = static_cast<int>(std::min<XferBytes>(size - m_position, XferBytes{XFER_DATA_MAX} * frames));
  m_block.Seek(0);
  int got = m_source.ReadIntoMemoryStream(m_block, want);
  if (got < want) {
    // The file shrank since it was offered: the whole frames read go, what
    // is left cannot be sent.
    int whole = got / XFER_DATA_MAX;
    // If 8192 bytes were wanted and 5000 came, two frames with 4096 bytes go out and the other 904
    // are dropped.
    if (whole > 0) {
      QueueFrames(whole, whole * XFER_DATA_MAX);
      Status(XFER_EVT_BYTES_ALL, static_cast<LPARAM>(m_finishedBytes + m_position));
      Status(XFER_EVT_BYTES_FILE, static_cast<LPARAM>(m_position));
      // Tag 0 keeps this block from asking for more data of a file that is being given up.
      QueuePacket(0, 0);
    }
    m_source.Close();
    SkipCurrentFile();
    return;
  }
  QueueFrames(std::max(1, (want + XFER_DATA_MAX - 1) / XFER_DATA_MAX), want);
  // The closed source is the sign by which SendNextData knows that this file's last block has been
  // queued. An empty file gets here with its first block.
  if (m_position >= size) {
    m_source.Close();
    ++m_completed;
  }
  Status(XFER_EVT_BYTES_ALL, static_cast<LPARAM>(m_finishedBytes + m_position));
  Status(XFER_EVT_BYTES_FILE, static_cast<LPARAM>(m_position));
  if (first) Status(XFER_EVT_RUNNING, 0);
  QueuePacket(kDataTag, 0);
}

void BCFileTransferConnection::QueueFrames(int count, int bytes) {
  // Each frame adds three bytes to its data: the two-byte length and the packet code.
  m_send.Reserve(m_send.Tell() + bytes + count * (kFrameLengthBytes + 1) + 1);
  const BYTE* data = m_block.GetBuffer();
  // An empty file still gets its one frame, without data.
  for (int i = 0, left = bytes; i < count; ++i) {
    int n = std::min(left, XFER_DATA_MAX);
    // The length covers the code byte as well, so a full frame says 2049.
    m_send.WriteShort(static_cast<std::int16_t>(n + 1));
    m_send.WriteByte(XFER_PKT_DATA);
    m_send.WriteBytes(data, n);
    data += n;
    left -= n;
  }
  // m_position includes a resume offset, while m_carried counts just the bytes moved over this
  // connection.
  m_position += bytes;
  m_carried += bytes;
}

void BCFileTransferConnection::SendNextData() {
  // Waiting for an empty queue keeps no more than one data block pending, and lets control packets
  // leave before more data is read.
  if (m_phase != Phase::Data || !IsSender() || QueueCount() > 0) return;
  if (!m_source.IsOpen()) {
    NextFile();
    return;
  }
  QueueData(false);
}

void BCFileTransferConnection::OnSent(DWORD tag, int) { PaceNext(tag); }

void BCFileTransferConnection::PaceNext(DWORD tag) {
  // The message is posted, not handled in place, so other window messages get their turn between
  // blocks. At speed 98 or below nothing is posted here.
  if (tag == kDataTag && m_speed > kFastSpeed) ::PostMessage(m_window, WM_TIMER, XFER_FAST_TIMER, 0);
}

// --- the receiver ---------------------------------------------------------------------------

void BCFileTransferConnection::OnInit() {
  if (m_phase != Phase::AwaitInit) return;  // a second INIT says nothing new
  SendAtOnce(m_hSocket);
  m_entry.SetFolder("");
  m_receive.ReadInt();
  int count = m_receive.ReadInt();
  XferBytes total = static_cast<std::uint32_t>(m_receive.ReadInt());
  int speed = m_receive.ReadInt();
  std::string nick;
  ReadWireText(m_receive, XFER_NICK_LIMIT, &nick);
  if (count < 0) {
    Fault(XFER_FAULT_BROKEN);
    return;
  }
  // Written before the sender's speed is adopted further down, so the reply names this side's own
  // setting.
  m_send.WriteByte(XFER_PKT_INIT_REPLY);
  m_send.WriteInt(m_speed);
  WriteWireText(m_send, m_settings->m_address.m_displayName);
  m_count = count;
  m_total = total;
  Status(XFER_EVT_FILE_COUNT, count);
  Status(XFER_EVT_TOTAL_BYTES, static_cast<LPARAM>(total));
  if (ValidSpeed(speed)) {
    m_speed = speed;
    Status(XFER_EVT_SPEED, speed);
  }
  StatusOwned(XFER_EVT_NICK, StrDupOrNull(nick.c_str()));
  m_phase = Phase::AwaitHeader;
  QueuePacket(0, 1);
  if (m_count == 0) Finish();
}

void BCFileTransferConnection::OnFileHeader() {
  if (m_phase != Phase::AwaitHeader && m_phase != Phase::Data) return;
  CloseTarget(false);  // a file whose data stopped short keeps its old self
  int kind = m_receive.ReadByte();
  std::string name, subFolder;
  bool clean = ReadWireText(m_receive, XFER_NAME_LIMIT, &name);
  // The read stands left of && so that it runs even when the name was bad; otherwise the size,
  // time and speed would be read from the wrong place.
  clean = ReadWireText(m_receive, XFER_NAME_LIMIT, &subFolder) && clean;
  int size = m_receive.ReadInt();
  int time = m_receive.ReadInt();
  int speed = m_receive.ReadInt();
  // m_entry still holds the previous entry here. Its full size is counted even if it was skipped
  // or cut short, so the overall progress keeps pace with the announced total.
  if (m_current > 0) {
    m_finishedBytes += EntrySize();
    Status(XFER_EVT_BYTES_ALL, static_cast<LPARAM>(m_finishedBytes));
  }
  m_entry.InitFromFound("", subFolder.c_str(), name.c_str(), size, time, kind);
  StatusOwned(XFER_EVT_FILE_ENTRY, m_entry.Clone());
  ++m_current;
  Status(XFER_EVT_FILE_NUMBER, m_current);
  bool known = kind == FILE_KIND_FILE || kind == FILE_KIND_FOLDER;
  bool sized = kind == FILE_KIND_FOLDER || size >= 0;
  if (m_current > m_count) {
    // More entries than announced: refused, and the transfer ends.
    m_send.WriteByte(XFER_PKT_FILE_REPLY);
    m_send.WriteInt(0);
    m_send.WriteInt(XFER_REPLY_SKIP);
    m_send.WriteInt(m_speed);
    QueuePacket(0, 1);
    m_current = m_count;
    Finish();
    return;
  }
  // MakeFolder and CheckExistingFile work from m_path, so neither runs until ParseReceivedPath has
  // accepted both texts.
  if (!clean || !known || !sized || !ParseReceivedPath(name, subFolder, &m_path)) {
    TRACE("Refused entry %d: \"%s\" in \"%s\"\n", m_current, name.c_str(), subFolder.c_str());
    // Handled as a file from here on, so RefuseEntry answers with the ordinary skip.
    if (!known) m_entry.m_kind = FILE_KIND_FILE;
    RefuseEntry();
  } else if (kind == FILE_KIND_FOLDER) {
    MakeFolder();
  } else {
    m_localPath = m_path.Display(m_receiveFolder);
    CheckExistingFile();
  }
  // Any of the branches above may have finished the transfer, after which a speed is of no
  // interest.
  if (ValidSpeed(speed) && m_phase != Phase::Done) {
    m_speed = speed;
    Status(XFER_EVT_SPEED, speed);
  }
}

void BCFileTransferConnection::RefuseEntry() {
  if (!m_entry.IsFolder()) {
    SendFileReply(XFER_ANSWER_SKIP);
    return;
  }
  // Counted although it was not made, since the sender counts a folder on any valid reply and the
  // two totals should agree.
  ++m_folderCount;
  m_send.WriteByte(XFER_PKT_FILE_REPLY);
  m_send.WriteInt(0);
  m_send.WriteInt(XFER_REPLY_SKIP);
  m_send.WriteInt(m_speed);
  QueuePacket(0, 1);
  NextFile();
}

void BCFileTransferConnection::MakeFolder() {
  ++m_folderCount;
  bool made = false;
  int folder = platform::OpenFolderBelow(m_receiveFolder.c_str(), m_path.AllParts(), true, &made);
  platform::CloseFile(folder);
  m_send.WriteByte(XFER_PKT_FILE_REPLY);
  m_send.WriteInt(0);
  m_send.WriteInt(made ? XFER_REPLY_SEND : XFER_REPLY_SKIP);
  m_send.WriteInt(m_speed);
  QueuePacket(0, 1);
  NextFile();
}

void BCFileTransferConnection::CheckExistingFile() {
  // Set first because OnUserAnswer drops answers in other phases, including those this method
  // gives on the user's behalf.
  m_phase = Phase::AwaitAnswer;
  int folder = platform::OpenFolderBelow(m_receiveFolder.c_str(), m_path.folders, false);
  platform::EntryStatus partial, whole;
  if (folder >= 0) {
    partial = platform::StatusAt(folder, PartialName(m_path.name));
    whole = platform::StatusAt(folder, m_path.name);
  }
  platform::CloseFile(folder);
  // A folder or special entry under this name cannot give way to a file, so the entry is skipped
  // without a question.
  if (whole.kind == platform::EntryKind::Folder || whole.kind == platform::EntryKind::Other) {
    OnUserAnswer(XFER_ANSWER_SKIP, m_current, nullptr);
    return;
  }
  // A partial file from an earlier try comes before a finished one, as it is what OpenTargetFile
  // would resume.
  const platform::EntryStatus& local = partial.kind == platform::EntryKind::File ? partial : whole;
  if (local.kind != platform::EntryKind::File) {
    OnUserAnswer(XFER_ANSWER_REPLACE, m_current, nullptr);
    return;
  }
  XferBytes have = static_cast<XferBytes>(local.size);
  XferBytes offered = m_entry.m_size;
  int answer = XFER_ANSWER_NONE;
  // A remembered answer holds only where the sizes fit: skip-all needs equal sizes, the other two
  // an offer at least as large. After replace-all, 400 bytes offered against 500 held fits none,
  // so the answer is forgotten and the user is asked again.
  if (m_remembered == XFER_ANSWER_SKIP_ALL && offered == have) answer = XFER_ANSWER_SKIP_ALL;
  if (m_remembered == XFER_ANSWER_RESUME_ALL && offered >= have) answer = XFER_ANSWER_RESUME_ALL;
  if (m_remembered == XFER_ANSWER_REPLACE_ALL && offered >= have) answer = XFER_ANSWER_REPLACE_ALL;
  if (answer != XFER_ANSWER_NONE) {
    OnUserAnswer(answer, m_current, nullptr);
    return;
  }
  m_remembered = XFER_ANSWER_NONE;
  auto* question = new BCMemoryStream;
  question->WriteInt(m_current);
  WriteWireText(*question, m_localPath.c_str());
  question->WriteInt(m_entry.m_size);
  question->WriteInt(m_entry.m_time);
  question->WriteInt(m_current);
  // What this side holds, which may be the temporary file of an earlier try.
  question->WriteInt(static_cast<std::int32_t>(have));
  question->WriteInt(static_cast<std::int32_t>(local.mtime));
  Status(XFER_EVT_AWAITING_ANSWER, 0);
  Status(XFER_EVT_WAITING, 0);
  // Once taken, the question belongs to the window and its answer comes through OnUserAnswer. If
  // nobody takes it, the file is replaced.
  if (Status(XFER_EVT_ASK_EXISTING, reinterpret_cast<LPARAM>(question))) return;
  delete question;
  OnUserAnswer(XFER_ANSWER_REPLACE, m_current, nullptr);
}

void BCFileTransferConnection::OnUserAnswer(int answer, int number, const char* path) {
  // Tested before the role, phase and number, because a stop holds for both sides at any moment.
  if (answer == XFER_ANSWER_STOP) {
    CloseTarget(false);
    m_phase = Phase::Done;
    Close();
    return;
  }
  if (IsSender() || m_phase != Phase::AwaitAnswer || number != m_current) return;  // late
  Status(XFER_EVT_RUNNING, 0);
  switch (answer) {
    case XFER_ANSWER_SKIP_ALL:
      m_remembered = answer;
      SendFileReply(XFER_ANSWER_SKIP);
      return;
    case XFER_ANSWER_RESUME_ALL:
      m_remembered = answer;
      // Once remembered, an answer for all becomes its single form, so the code below deals with
      // three cases only.
      answer = XFER_ANSWER_RESUME;
      break;
    case XFER_ANSWER_REPLACE_ALL:
      m_remembered = answer;
      answer = XFER_ANSWER_REPLACE;
      break;
    case XFER_ANSWER_REPLACE:
    case XFER_ANSWER_RESUME:
    case XFER_ANSWER_SAVE_AS:
      break;
    // A plain skip lands here, as does any unknown value.
    default:
      SendFileReply(XFER_ANSWER_SKIP);
      return;
  }
  if (!OpenTargetFile(answer, path)) {
    SendFileReply(XFER_ANSWER_SKIP);
    return;
  }
  SendFileReply(answer == XFER_ANSWER_SAVE_AS ? XFER_ANSWER_REPLACE : answer);
}

bool BCFileTransferConnection::OpenTargetFile(int answer, const char* path) {
  CloseTarget(false);
  if (answer == XFER_ANSWER_SAVE_AS) {
    // The owner's own choice of place, taken as he named it.
    if (!path || !*path || !m_entry.SetFromPath(path, 1)) return false;
    m_targetFolder = platform::OpenFolderBelow(m_entry.m_folder, {}, false);
    m_targetName = m_entry.m_name;
    m_localPath = path;
  } else {
    m_targetFolder = platform::OpenFolderBelow(m_receiveFolder.c_str(), m_path.folders, true);
    m_targetName = m_path.name;
  }
  if (m_targetFolder < 0) return false;
  std::string partial = PartialName(m_targetName);
  m_position = 0;
  if (answer == XFER_ANSWER_RESUME) {
    bool hasPartial = platform::StatusAt(m_targetFolder, partial).kind == platform::EntryKind::File;
    // Without a partial file the finished one is extended in place; m_writeName then equals
    // m_targetName, and CompleteFile has nothing to rename.
    m_writeName = hasPartial ? partial : m_targetName;
    m_target = platform::OpenFileAt(m_targetFolder, m_writeName, platform::OpenMode::Append);
    m_position = m_target >= 0 ? platform::FileLength(m_target) : 0;
  } else {
    // New data goes to the temporary name, so an existing file stays whole until the rename.
    m_writeName = partial;
    m_target = platform::OpenFileAt(m_targetFolder, m_writeName, platform::OpenMode::WriteNew);
  }
  // A local file longer than the offer cannot be resumed. Equal length passes: the sender answers
  // with one empty frame, which completes the file.
  if (m_target < 0 || m_position < 0 || m_position > EntrySize()) {
    CloseTarget(false);
    return false;
  }
  return true;
}

void BCFileTransferConnection::SendFileReply(int answer) {
  m_send.WriteByte(XFER_PKT_FILE_REPLY);
  if (answer == XFER_ANSWER_SKIP) {
    m_send.WriteInt(0);
    m_send.WriteInt(XFER_REPLY_SKIP);
    m_send.WriteInt(m_speed);
    // Set before NextFile, which turns it into Done if this was the last entry.
    m_phase = Phase::AwaitHeader;
    QueuePacket(0, 1);
    NextFile();
    return;
  }
  // The cast loses nothing: OpenTargetFile has limited m_position to the entry's size, which is an
  // int.
  int offset = answer == XFER_ANSWER_RESUME ? static_cast<int>(m_position) : 0;
  if (answer == XFER_ANSWER_RESUME) Status(XFER_EVT_BYTES_FILE, offset);
  m_send.WriteInt(offset);
  m_send.WriteInt(XFER_REPLY_SEND);
  m_send.WriteInt(m_speed);
  StatusOwned(XFER_EVT_FILE_ENTRY, m_entry.Clone());
  Status(XFER_EVT_RECEIVE_START, 0);
  m_phase = Phase::Data;
  QueuePacket(0, 1);
}

void BCFileTransferConnection::OnData(const BYTE* bytes, int count) {
  if (m_phase != Phase::Data || m_target < 0) return;  // nothing asked for: dropped
  if (count > XFER_DATA_MAX) {
    Fault(XFER_FAULT_TOO_MUCH);
    return;
  }
  XferBytes room = EntrySize() - m_position;
  int taken = static_cast<int>(std::min<XferBytes>(count, room));
  // The final frame forces a flush, so a write error shows up before the file is declared
  // complete. With 4096 of 5000 bytes held, room is 904 and a frame of 904 is the last.
  bool last = taken == room;
  if (!WriteTarget(bytes, static_cast<size_t>(taken)) || (last && !FlushTarget())) {
    TRACE("Writing %s failed: skipped\n", m_localPath.c_str());
    SkipCurrentFile();
    return;
  }
  m_position += taken;
  m_carried += taken;
  NoteProgress();
  if (m_position < EntrySize()) return;
  CompleteFile();
  // Bytes beyond the offered size are not written. The file itself is whole and stays; only the
  // transfer ends.
  if (taken < count) {
    Fault(XFER_FAULT_TOO_MUCH);
    return;
  }
  NextFile();
}

bool BCFileTransferConnection::WriteTarget(const BYTE* bytes, size_t n) {
  // 128 full frames fill the 256 KiB block exactly; the next one makes the buffer go out first.
  if (m_unwritten.size() + n > kWriteBlock && !FlushTarget()) return false;
  m_unwritten.insert(m_unwritten.end(), bytes, bytes + n);
  return true;
}

bool BCFileTransferConnection::FlushTarget() {
  bool written = m_unwritten.empty() || platform::WriteAll(m_target, m_unwritten.data(), m_unwritten.size());
  // Emptied even after a failed write, so CloseTarget does not try the same bytes again.
  m_unwritten.clear();
  return written;
}

void BCFileTransferConnection::CompleteFile() {
  // Done while the file is still open; a time of zero or less leaves the times alone.
  if (m_entry.m_time > 0) platform::SetFileTimes(m_target, m_entry.m_time);
  platform::CloseFile(m_target);
  m_target = -1;
  bool placed = m_writeName == m_targetName || platform::RenameAt(m_targetFolder, m_writeName, m_targetName);
  platform::CloseFile(m_targetFolder);
  m_targetFolder = -1;
  m_phase = Phase::AwaitHeader;
  // The data stays under its temporary name and the file is not counted, but the transfer goes on.
  if (!placed) {
    TRACE("%s could not be put in place\n", m_localPath.c_str());
    return;
  }
  ++m_completed;
  StatusOwned(XFER_EVT_FILE_RECEIVED, StrDupOrNull(m_localPath.c_str()));
}

void BCFileTransferConnection::CloseTarget(bool dropPartial) {
  if (m_target >= 0) {
    // What came before a stop or a lost connection stays, to be resumed.
    if (!dropPartial) FlushTarget();
    m_unwritten.clear();
    platform::CloseFile(m_target);
    m_target = -1;
    // When a finished file was being extended the names are equal, and the user's own file is not
    // removed.
    if (dropPartial && m_writeName != m_targetName) platform::RemoveAt(m_targetFolder, m_writeName);
  }
  platform::CloseFile(m_targetFolder);
  m_targetFolder = -1;
}

// --- both sides ------------------------------------------------------------------------------

void BCFileTransferConnection::NextFile() {
  // The sender moves on by itself, whereas the receiver waits for the next header, which raises
  // m_current there. Both finish when the last entry is done.
  if (IsSender()) {
    m_source.Close();
    if (m_current < m_count) {
      m_finishedBytes += EntrySize();
      Status(XFER_EVT_BYTES_ALL, static_cast<LPARAM>(m_finishedBytes));
      ++m_current;
      SendFileHeader();
      return;
    }
    if (m_current == m_count) m_finishedBytes += EntrySize();
  }
  if (m_current == m_count) {
    Finish();
  } else if (!IsSender()) {
    m_phase = Phase::AwaitHeader;
  }
}

void BCFileTransferConnection::Finish() {
  CloseTarget(false);
  m_source.Close();
  // One past the last entry, so NextFile's test for the last one no longer matches.
  m_current = m_count + 1;
  m_phase = Phase::Done;
  Status(XFER_EVT_FOLDER_COUNT, m_folderCount);
  Status(XFER_EVT_FINISHED, m_completed);
}

void BCFileTransferConnection::SkipCurrentFile() {
  if (!Transferring()) return;
  m_send.WriteByte(XFER_PKT_SKIP_FILE);
  // Written before NextFile, which moves the sender's m_current on to the following entry.
  m_send.WriteInt(m_current);
  QueuePacket(0, 1);
  if (!IsSender()) {
    CloseTarget(true);
    m_phase = Phase::AwaitHeader;
  }
  NextFile();
}

void BCFileTransferConnection::OnSkipFile() {
  int number = m_receive.ReadInt();
  // Both sides may skip the same file at once. A sender already at entry 4 then gets a skip for 3,
  // which must not cost it the fourth.
  if (number != m_current || !Transferring()) return;
  Status(XFER_EVT_FILE_SKIPPED, number);
  if (!IsSender()) {
    CloseTarget(true);
    m_phase = Phase::AwaitHeader;
  }
  NextFile();
}

void BCFileTransferConnection::SetSpeed(int speed) {
  m_speed = std::clamp(speed, 0, XFER_SPEED_MAX);
  QueueSpeed();
}

void BCFileTransferConnection::QueueSpeed() {
  // Without a connection the speed is just stored; INIT or its reply carries it later.
  if (m_state != SOCKET_STATE_CONNECTED || m_hSocket == INVALID_SOCKET) return;
  m_send.WriteByte(XFER_PKT_SPEED);
  m_send.WriteInt(m_speed);
  QueuePacket(0, 1);
}

void BCFileTransferConnection::OnSpeed() {
  int speed = m_receive.ReadInt();
  if (!ValidSpeed(speed)) return;
  // Adopted without an answer, or the two sides would send speeds back and forth without end.
  m_speed = speed;
  Status(XFER_EVT_SPEED, speed);
}

// Repeating the current speed serves as the sign of life, so the peer needs no extra packet code
// for it.
void BCFileTransferConnection::SendKeepAlive() { QueueSpeed(); }

void BCFileTransferConnection::OnClosed(int) {
  if (m_phase == Phase::Done) return;  // after the end a close is no news
  // What has arrived is flushed and kept, so a later transfer can resume it.
  CloseTarget(false);
  m_source.Close();
  m_phase = Phase::Done;
  Status(XFER_EVT_WAITING, 0);
  Status(XFER_EVT_CLOSED, 0);
}
