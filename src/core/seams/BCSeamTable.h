#pragma once
// What every table of the core's seams shares. Each upper subsystem has one
// table of operations here (BC...Seam.h), which its owner installs whole,
// once, at start-up (tests with recording fakes); the functions beside each
// table keep the names the controller's code uses and forward to the
// installed entry. Each entry's default member initializer is its least
// form, written beside it, which the entry keeps until the subsystem behind
// it exists: a modal window answers as if it was closed without a choice, a
// modeless one is not made and answers "not opened" (0); each least form
// that would have shown something writes one line on standard error.

class BCContact;
struct BCConnectionSettings;
struct BCPeerAddress;

// What the least forms share: each that would have shown something writes
// its one line on standard error ("zel: ..." with the format's text) and
// answers the given value; one that was handed a connection record frees it
// and answers -1.
namespace least {
int Say(int answer, const char* format, ...) __attribute__((format(printf, 2, 3)));
int Refuse(BCConnectionSettings* settings, const char* format, ...) __attribute__((format(printf, 2, 3)));
unsigned Uin(const BCContact* contact);
unsigned Uin(const BCPeerAddress* address);
const char* DisplayName(const BCContact* contact);
inline const char* Text(const char* text) { return text ? text : ""; }
}  // namespace least

