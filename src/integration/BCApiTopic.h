#pragma once
// The DDE topic "ZEL_Call": nine requests answering reply records and three
// pokes. An item name is the item's name (any case), optionally followed by
// a comma and an argument.
#include <string>

#include "integration/BCApiReplies.h"
#include "integration/BCDDETopic.h"
#include "integration/BCDDEItem.h"

// An item that answers a request with a reply record built from its
// argument; declined when the builder has nothing to say.
class BCApiRequestItem : public BCDDEItem {
 public:
  using Builder = bool (*)(const std::string& argument, BCApiReply* out);
  BCApiRequestItem(const char* name, Builder build);
  int RequestWithArgument(UINT format, LPCSTR argument, BYTE** data, DWORD* size) override;

 private:
  Builder m_build;
};

// An item that takes a poke with its argument; 1 acknowledged.
class BCApiPokeItem : public BCDDEItem {
 public:
  using Handler = int (*)(const std::string& argument, const BYTE* data, DWORD size);
  BCApiPokeItem(const char* name, Handler handle);
  int PokeWithArgument(UINT format, LPCSTR argument, const BYTE* data, DWORD size) override;

 private:
  Handler m_handle;
};

class BCApiTopic : public BCDDETopic {
 public:
  BCApiTopic();
  ~BCApiTopic() override;
  BCApiTopic(const BCApiTopic&) = delete;
  BCApiTopic& operator=(const BCApiTopic&) = delete;

  int Request(UINT format, LPCSTR item, BYTE** data, DWORD* size) override;
  int Poke(UINT format, LPCSTR item, const BYTE* data, DWORD size) override;
};

// An item text split at its first comma: the name and the argument.
struct BCApiItemName {
  std::string name;
  std::string argument;
};
BCApiItemName SplitItemName(const char* item);

// The numbers and paths of "SendFile" ("UIN,path,path..."): false when the
// number is not one.
bool OpenFileSendFromText(const std::string& uinText, const std::string& paths);
