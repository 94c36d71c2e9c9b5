// What other programs hand the interfaces: "ZEL_Call" item names (a name,
// a comma, an argument of any length) as requests and pokes, and
// WM_COPYDATA blocks of any id and length to the message interface's
// window, with an owner and a listed contact in place. Every block is read
// within its size; nothing answers from past it.
#include "FuzzSupport.h"
#include "core/BCContactList.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "integration/BCApiTopic.h"
#include "integration/BCDdeNotify.h"
#include "integration/BCMsgApiWnd.h"
#include "platform/kernel/WinMessages.h"

using fuzzsupport::Bytes;

namespace {

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  fuzzsupport::PrivateHome();
  g_CurrentOwner = new BCOwner(1001);
  auto* carol = new BCContact(KIND_LISTED_ONLINE, 4242, "Carol");
  InsertContact(carol, 0, 0);
  StartMsgApiWindow();
}

void Seeds(const char* folder) {
  const std::vector<std::pair<const char*, Bytes>> seeds = {
      {"version", Bytes{0, 'G', 'e', 't', 'V', 'e', 'r', 's', 'i', 'o', 'n'}},
      {"user", Bytes{0, 'G', 'e', 't', 'F', 'u', 'l', 'l', 'U', 's', 'e', 'r', 'D', 'a', 't', 'a', ',', '4', '2', '4', '2'}},
      {"register", Bytes{1, 'R', 'e', 'g', 'i', 's', 't', 'e', 'r', 'N', 'o', 't', 'i', 'f', 'y', ',', 'P', ',', '0', ',', '1'}},
      {"copydata-user", Bytes{2, 5, 0x92, 0x10, 0, 0}},
      {"copydata-register", Bytes{2, 10, 1, 0, 0, 0, 0, 0, 0, 0, 0xFF}},
  };
  for (const auto& [name, bytes] : seeds) fuzzsupport::WriteFile(std::string(folder) + "/" + name, bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (const char* seeds = std::getenv("ZEL_FUZZ_SEEDS")) {
    Seeds(seeds);
    std::exit(0);
  }
  Setup();
  fuzzsupport::Input in(data, size);
  const std::uint8_t choice = in.Byte();
  if (choice < 2) {
    const Bytes rest = in.Rest();
    const std::string item(rest.begin(), rest.end());
    static BCApiTopic topic;
    BYTE* reply = nullptr;
    DWORD replySize = 0;
    if (choice == 0) {
      if (topic.Request(CF_TEXT, item.c_str(), &reply, &replySize)) delete[] reply;
    } else {
      topic.Poke(CF_TEXT, item.c_str(), reinterpret_cast<const BYTE*>("x"), 1);
    }
  } else {
    const std::uint8_t id = in.Byte();
    Bytes block = in.Rest();
    // An exact-size copy: a read past the block is a sanitizer error.
    std::vector<std::uint8_t> exact(block.begin(), block.end());
    COPYDATASTRUCT cds{id, static_cast<DWORD>(exact.size()), exact.empty() ? nullptr : exact.data()};
    g_MsgApiWnd->OnCopyData(0, reinterpret_cast<LPARAM>(&cds));
  }
  ClearDdeNotifyClients();
  ClearMsgApiClients();
  return 0;
}
