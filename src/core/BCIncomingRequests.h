#pragma once
// Incoming requests: chat, file and external-application requests, phone
// requests and replies, and requests for the owner's phone details. Each
// handler reads its own request record from the packet and accepts it at
// once, refuses it, answers it with the owner's status text, or queues it
// for the owner.
#include <string>

#include "platform/kernel/WinTypes.h"

class BCChatRequestEvent;
class BCContact;
class BCEventRecord;
class BCExternalRequestEvent;
class BCFileRequestEvent;
class BCPacket;
class BCRequestEvent;

// Set when a chat request made the owner host his own chat room.
extern int g_HostOwnChatRoom;

// Types 2, 3 and 10: the dispatcher's event stays the caller's.
void OnChatRequestEvent(BCPacket* packet, const BCEventRecord* event);
void OnFileRequestEvent(BCPacket* packet, const BCEventRecord* event);
void OnExternalAppEvent(BCPacket* packet, const BCEventRecord* event);
// Types 20 and 21, and 22: the event is taken over.
void OnPhoneEvent(BCPacket* packet, BCEventRecord* event, int direct);
void OnPhoneDetailsRequest(BCPacket* packet, BCEventRecord* event, int direct);

// The request is answered with its own kind's reply.
void AnswerRequest(const BCRequestEvent* request, const char* text, DWORD status, int port);
// Queued with the status answer; the request belongs to the queue.
void AutoReplyRequest(BCContact* contact, BCRequestEvent* request, int busy);
// Refused (status 1, result 1) and filed with mark; taken over.
void RefuseAndFileRequest(BCContact* contact, BCRequestEvent* request);

// The automatic acceptances; each takes the request over.
void AcceptChatIntoFirstSession(BCContact* contact, BCChatRequestEvent* request, int mark);
void AcceptChatIntoSession(BCContact* contact, BCChatRequestEvent* request, int mark);
void AcceptChatNewSession(BCContact* contact, BCChatRequestEvent* request, int mark);
void AutoAcceptFileRequest(BCContact* contact, BCFileRequestEvent* request);
// Launches the owner's installed definition that matches the request:
// false (nothing launched, the request still the caller's) when there is
// none or its launch failed.
bool FindExternalAppForRequest(BCExternalRequestEvent* request, BCContact* contact);

// The folder a sender's files go into below the receive folder: one path
// component made from his alias, nick or number.
void SenderFolderName(const BCContact* contact, char* buffer, int size);
// Whether files can be received into the folder (a probe folder is made
// there and removed again).
bool CanWriteFolder(const std::string& folder);
