#pragma once
// One DDE conversation, as client (ConnectTo and the transactions) or as
// the server's side of a client's conversation. Reference counted: the
// server's conversation list holds one reference on each listed one.
#include "integration/BCDDEObjects.h"

class BCDDEConv : public BCDDECountedObject {
 public:
  BCDDEConv() = default;
  explicit BCDDEConv(BCDDEServer* server) : m_server(server) {}
  BCDDEConv(BCDDEServer* server, HCONV conv, HSZ topic) : m_server(server), m_hConv(conv), m_hszTopic(topic) {}

  virtual int ConnectTo(LPCSTR service, LPCSTR topic);
  virtual int Disconnect();
  // Hot-link data that arrived for this conversation; 0: not taken.
  virtual int AdviseData(UINT format, LPCSTR topic, LPCSTR item, const BYTE* data, DWORD size);
  // The value in new memory that the caller frees with delete[].
  virtual int Request(LPCSTR item, BYTE** data, DWORD* size);
  virtual int Advise(LPCSTR item);
  virtual int Exec(LPCSTR command);
  virtual int Poke(UINT format, LPCSTR item, const BYTE* data, DWORD size);
  virtual int PokeAsync(UINT format, LPCSTR item, const BYTE* data, DWORD size);

  BCDDEServer* m_server = nullptr;
  HCONV m_hConv = nullptr;
  HSZ m_hszTopic = nullptr;
};

// The string handles of asynchronous pokes that may still be in flight.
int PendingPokeCount();
BCHSZ* PendingPokeAt(int index);
// Frees them all (program exit).
void FreePendingPokes();
