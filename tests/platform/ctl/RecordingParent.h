#pragma once
// A parent window for control suites that notes what its controls tell it
// (command and WM_NOTIFY codes, scroll codes with their positions, owner-draw
// requests, colour requests) and lets a test answer WM_NOTIFY and the colour
// requests.
#include <functional>
#include <string>
#include <vector>

#include "platform/ctl/WinCommonControls.h"
#include "ControlFixture.h"

struct Heard {
  UINT message = 0;  // WM_COMMAND, WM_NOTIFY, WM_HSCROLL, WM_VSCROLL, WM_DRAWITEM
  int id = 0;
  UINT code = 0;     // notification or scroll code
  int pos = 0;       // the scroll message's position word
  bool operator==(const Heard&) const = default;
};

struct Recorder {
  std::vector<Heard> heard;
  std::vector<DRAWITEMSTRUCT> drawn;
  std::vector<UINT> colourRequests;
  std::function<LRESULT(NMHDR*)> notify;       // the answer to WM_NOTIFY
  std::function<HBRUSH(UINT, HDC)> colour;     // the answer to WM_CTLCOLOR*
  // What was heard since the last call, then forgotten.
  std::vector<Heard> Take() {
    std::vector<Heard> out;
    out.swap(heard);
    return out;
  }
  std::vector<UINT> Codes(UINT message) const {
    std::vector<UINT> codes;
    for (const Heard& h : heard)
      if (h.message == message) codes.push_back(h.code);
    return codes;
  }
};

inline Recorder*& CurrentRecorder() {
  static Recorder* r = nullptr;
  return r;
}

inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Recorder* r = CurrentRecorder();
  if (!r) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND: r->heard.push_back({message, LOWORD(wParam), HIWORD(wParam), 0}); return 0;
    case WM_NOTIFY: {
      auto* h = reinterpret_cast<NMHDR*>(lParam);
      r->heard.push_back({message, static_cast<int>(h->idFrom), h->code, 0});
      return r->notify ? r->notify(h) : 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      r->heard.push_back({message, GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), LOWORD(wParam),
                          static_cast<SHORT>(HIWORD(wParam))});
      return 0;
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      r->drawn.push_back(*d);
      r->heard.push_back({message, static_cast<int>(d->CtlID), d->itemAction, 0});
      return TRUE;
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      r->colourRequests.push_back(message);
      if (r->colour) return reinterpret_cast<LRESULT>(r->colour(message, reinterpret_cast<HDC>(wParam)));
      return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// The fixture: a desktop, a recording parent and a way to make children.
class RecordingFixture : public ControlFixture {
 protected:
  void SetUp() override {
    CurrentRecorder() = &recorder_;
    Start("CtlRecordingParent", RecordingProc);
  }
  void TearDown() override {
    ControlFixture::TearDown();
    CurrentRecorder() = nullptr;
  }
  HWND Child(const char* className, const char* text, DWORD style, RECT r, int id) {
    HWND c = CreateWindowEx(0, className, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, top_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    desktop_->Pump();
    return c;
  }
  // The centre of a child, on the screen.
  POINT Centre(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return Screen(hwnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  Recorder recorder_;
};
