/*
 * Runs a dialog whose pages are child windows, one of them current, and lets that page steer. Back
 * and Next, pressed or sent as messages, go through Navigate, which asks the current page for an
 * answer and hands a page id to ShowPage. ShowPage moves m_current and has both buttons refreshed
 * by asking the new page. The page area is fixed in OnInitDialog, so pages are added after it;
 * m_pages orders and finds them, while m_ownedPages keeps the objects for deletion.
 */
#include "ui/BCWizardDialog.h"

#include <vector>

#include "data/BCDib.h"
#include "platform/ctl/WinControls.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "ui/BCMenuHelp.h"

#ifndef WM_QUERYNEWPALETTE
// Defined here only where the platform headers lack it, since the message map below needs it.
#define WM_QUERYNEWPALETTE 0x030F
#endif

namespace {

constexpr COLORREF kPictureMask = RGB(0xFF, 0x00, 0xFF);

// Gives a control's rectangle in the dialog's client coordinates, or all zeros when the dialog has
// no such control.
RECT ChildRect(HWND dialog, int id) {
  RECT r{};
  HWND child = ::GetDlgItem(dialog, id);
  if (!child) return r;
  ::GetWindowRect(child, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  ::ScreenToClient(dialog, &corners[0]);
  ::ScreenToClient(dialog, &corners[1]);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

}  // namespace

BEGIN_MESSAGE_MAP(BCWizardDialog, BCDialog)
  ON_COMMAND(IDC_WIZARD_BACK, OnBack)
  ON_COMMAND(IDC_WIZARD_NEXT, OnNext)
  ON_WM_HELPINFO()
  ON_WM_CLOSE()
  ON_WM_PAINT()
  ON_MESSAGE(WM_QUERYNEWPALETTE, OnQueryNewPalette)
  ON_MESSAGE(WM_CTLCOLORSTATIC, OnCtlColorStatic)
  ON_MESSAGE(WM_PAGE_CAN_NEXT, OnCanNext)
  ON_MESSAGE(WM_PAGE_CAN_BACK, OnCanBack)
  ON_MESSAGE(WM_PAGE_NEXT, OnNextMessage)
  ON_MESSAGE(WM_PAGE_BACK, OnBackMessage)
  ON_MESSAGE(WM_WIZARD_CAPTION_DONE, OnCaptionDone)
  ON_MESSAGE(WM_WIZARD_CAPTION_CLOSE, OnCaptionClose)
  ON_MESSAGE(WM_WIZARD_CAPTION_CANCEL, OnCaptionCancel)
END_MESSAGE_MAP()

BCWizardDialog::BCWizardDialog(BCContact* context, UINT dialogId, HICON icon, UINT pictureId, const char* windowName,
                               DWORD helpId, CWnd* parent)
    : BCDialog(context, dialogId, icon, windowName, helpId, parent), m_pictureId(pictureId) {}

BCWizardDialog::~BCWizardDialog() {
  // The pages have left m_pages when their windows went with the wizard's.
  m_pages.DestroyAll();
  // This list is separate from the registry, so the objects can still be found here after their
  // entries have gone.
  for (BCDialogPage* page : m_ownedPages) delete page;
  if (m_palette) ::DeleteObject(m_palette);
}

BOOL BCWizardDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  RECT client{};
  GetClientRect(&client);
  // The button line bounds the page area from below: with its top at 300, the pages end at 299.
  RECT line = ChildRect(m_hWnd, IDC_BUTTON_LINE);
  if (m_pictureId) {
    m_pictureFrame = ChildRect(m_hWnd, IDC_PICTURE_FRAME);
    // The area must be taken from the frame's outer edge, before the frame is shrunk below. A
    // frame whose right edge is 120 puts the pages' left edge at 122. The shrinking by 1 on each
    // side then keeps the stretched picture off the frame's border.
    SetPageArea(m_pictureFrame.right + 2, m_pictureFrame.top, client.right, line.top - 1);
    LoadPicture();
    ::InflateRect(&m_pictureFrame, -1, -1);
  } else {
    SetPageArea(2, 2, client.right, line.top - 1);
  }
  return TRUE;
}

void BCWizardDialog::LoadPicture() {
  HDC dc = ::GetDC(m_hWnd);
  // The palette returned belongs to the wizard and is deleted in the destructor. It also serves as
  // the switch for OnPaint, OnQueryNewPalette and OnCtlColorStatic, which do nothing special while
  // it is null.
  m_palette = LoadImageListFromDib(dc, &m_images, m_pictureId, 0, 1, 1, kPictureMask);
  ::ReleaseDC(m_hWnd, dc);
}

// Stops at the first page that refuses, so the pages after it are not asked.
int BCWizardDialog::CanClose() {
  for (int i = 0; i < m_pages.GetCount(); ++i)
    if (!PageAt(i)->CanClose()) return 0;
  return 1;
}

void BCWizardDialog::SetContext(BCContact* record) {
  for (int i = 0; i < m_pages.GetCount(); ++i) PageAt(i)->SetContext(record);
  BCDialog::SetContext(record);
}

void BCWizardDialog::OnPageChanged(int, int) {}

// Null for an index outside the registry, which is also the case for index 0 while no page has
// been added. The cast is unchecked, so m_pages must hold nothing but BCDialogPage windows.
BCDialogPage* BCWizardDialog::PageAt(int index) const {
  BCWindowEntry* entry = index >= 0 && index < m_pages.GetCount() ? m_pages.GetEntry(index) : nullptr;
  return entry ? static_cast<BCDialogPage*>(entry->Window()) : nullptr;
}

// Takes over the page object in either case, so the caller must not use it after FALSE. The page
// is placed by the area as it stands now; a later SetPageArea does not move pages already added.
BOOL BCWizardDialog::AddPage(int pageId, UINT templateId, BCDialogPage* page) {
  if (!page->CreatePage(templateId, this)) {
    delete page;
    return FALSE;
  }
  m_pages.Add(page, pageId, KEY_NONE, 0);
  m_ownedPages.push_back(page);
  page->MoveWindow(&m_pageArea, TRUE);
  return TRUE;
}

BCDialogPage* BCWizardDialog::FindPage(int pageId) const {
  return static_cast<BCDialogPage*>(m_pages.FindByKind(pageId));
}

BCDialogPage* BCWizardDialog::GetCurrentPage() const { return PageAt(m_current); }
BCDialogPage* BCWizardDialog::GetPreviousPage() const { return PageAt(m_previous); }

// Returns 0 while there is no page, so 0 is of no use as a real page id.
int BCWizardDialog::GetCurrentPageId() const {
  return m_current < m_pages.GetCount() ? m_pages.GetEntry(m_current)->m_kind : 0;
}

int BCWizardDialog::GetPreviousPageId() const {
  return m_previous < m_pages.GetCount() ? m_pages.GetEntry(m_previous)->m_kind : 0;
}

void BCWizardDialog::SetPageArea(int left, int top, int right, int bottom) { m_pageArea = RECT{left, top, right, bottom}; }

BOOL BCWizardDialog::ShowPage(int pageId) {
  BCDialogPage* current = GetCurrentPage();
  // Both indexes start at 0, so the first page added counts as current before it was ever shown.
  // Showing it takes this branch, which leaves m_previous alone.
  if (current && GetCurrentPageId() == pageId) {
    current->ShowWindow(SW_SHOW);
    SendMessage(WM_PAGE_CAN_NEXT);
    SendMessage(WM_PAGE_CAN_BACK);
    return TRUE;
  }
  int index = m_pages.IndexOfKind(pageId);
  if (index < 0) return FALSE;
  m_previous = m_current;
  // Set before the two messages, because their handlers ask whichever page is current whether its
  // buttons may be enabled.
  m_current = index;
  SendMessage(WM_PAGE_CAN_NEXT);
  SendMessage(WM_PAGE_CAN_BACK);
  // The new page appears before the old one is hidden, so the page area is not left empty in
  // between.
  PageAt(m_current)->ShowWindow(SW_SHOW);
  if (current) current->ShowWindow(SW_HIDE);
  return TRUE;
}

void BCWizardDialog::UpdateNextButton() {
  BCDialogPage* page = GetCurrentPage();
  // The same message has two meanings: sent to the wizard it requests a refresh, sent to a page it
  // asks whether Next is allowed. Without a page the button is disabled.
  BOOL enable = page && page->SendMessage(WM_PAGE_CAN_NEXT) != 0;
  if (HWND next = ::GetDlgItem(m_hWnd, IDC_WIZARD_NEXT)) ::EnableWindow(next, enable);
}

void BCWizardDialog::UpdateBackButton() {
  BCDialogPage* page = GetCurrentPage();
  BOOL enable = page && page->SendMessage(WM_PAGE_CAN_BACK) != 0;
  if (HWND back = ::GetDlgItem(m_hWnd, IDC_WIZARD_BACK)) ::EnableWindow(back, enable);
}

void BCWizardDialog::Navigate(UINT message) {
  BCDialogPage* page = GetCurrentPage();
  if (!page) return;
  // Read before the move, as ShowPage changes the current page and OnPageChanged needs the id that
  // was left.
  int old = GetCurrentPageId();
  int answer = static_cast<int>(page->SendMessage(message));
  // The page may have begun closing the wizard while it worked out its answer; the answer is then
  // dropped.
  if (m_closing || answer == PAGE_STAY) return;
  if (answer == PAGE_CLOSE_WIZARD) {
    // Posted rather than sent, so the close is handled after this call, and the page's own
    // handler, have returned.
    PostMessage(WM_CLOSE);
    return;
  }
  // An id that no page has leaves everything as it was, and OnPageChanged is not called.
  if (ShowPage(answer)) OnPageChanged(old, answer);
}

void BCWizardDialog::OnBack() { Navigate(WM_PAGE_BACK); }
void BCWizardDialog::OnNext() { Navigate(WM_PAGE_NEXT); }

BOOL BCWizardDialog::OnHelpInfo(HELPINFO* info) {
  // A menu item with a help topic is answered here. One without a topic falls through to the
  // current page, like help asked for on a control.
  if (info && info->iContextType == HELPINFO_MENUITEM) {
    if (DWORD topic = GetMenuHelpId(static_cast<UINT>(info->iCtrlId))) {
      ShowHelpTopic(m_hWnd, topic);
      return TRUE;
    }
  }
  if (BCDialogPage* page = GetCurrentPage()) page->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(info));
  return TRUE;
}

void BCWizardDialog::OnClose() {
  // The pages hear of the closing before the base class acts on it, while their windows still
  // exist.
  m_pages.SendToAll(WM_PAGE_WIZARD_CLOSING, 0, 0);
  BCDialog::OnClose();
}

void BCWizardDialog::OnPaint() {
  // Constructed before the early return, because beginning the paint is what validates the window;
  // otherwise WM_PAINT would keep coming.
  CPaintDC dc(this);
  // Only a picture that came with a palette (8 bits or fewer) is drawn.
  if (!m_palette || !m_images.GetSafeHandle()) return;
  int width = 0, height = 0;
  ImageList_GetIconSize(m_images, &width, &height);
  // ImageList_Draw paints at the image's own size, so the picture goes to a memory bitmap first
  // and is stretched from there into the frame.
  HDC memory = ::CreateCompatibleDC(dc.m_hDC);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc.m_hDC, width, height);
  HBITMAP oldBitmap = ::SelectObject(memory, bitmap);
  ImageList_Draw(m_images, 0, memory, 0, 0, ILD_NORMAL);
  ::SelectPalette(dc.m_hDC, m_palette, FALSE);
  ::RealizePalette(dc.m_hDC);
  const RECT& f = m_pictureFrame;
  ::StretchBlt(dc.m_hDC, f.left, f.top, f.right - f.left, f.bottom - f.top, memory, 0, 0, width, height, SRCCOPY);
  ::SelectObject(memory, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
}

LRESULT BCWizardDialog::OnQueryNewPalette(WPARAM, LPARAM) {
  if (!m_palette) return Default();
  HDC dc = ::GetDC(m_hWnd);
  HPALETTE old = ::SelectPalette(dc, m_palette, FALSE);
  // This count of changed palette entries is the message's answer, so it is kept before the old
  // palette is put back and realized in turn.
  UINT realized = ::RealizePalette(dc);
  ::SelectPalette(dc, old, TRUE);
  ::RealizePalette(dc);
  ::ReleaseDC(m_hWnd, dc);
  return realized;
}

LRESULT BCWizardDialog::OnCtlColorStatic(WPARAM, LPARAM lParam) {
  // The frame stands around the picture: it keeps its edge and leaves its
  // inside to the picture drawn beneath it.
  if (m_palette && reinterpret_cast<HWND>(lParam) == ::GetDlgItem(m_hWnd, IDC_PICTURE_FRAME))
    return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
  return Default();
}

LRESULT BCWizardDialog::OnCanNext(WPARAM, LPARAM) {
  UpdateNextButton();
  return 0;
}

LRESULT BCWizardDialog::OnCanBack(WPARAM, LPARAM) {
  UpdateBackButton();
  return 0;
}

LRESULT BCWizardDialog::OnNextMessage(WPARAM, LPARAM) {
  OnNext();
  return 0;
}

LRESULT BCWizardDialog::OnBackMessage(WPARAM, LPARAM) {
  OnBack();
  return 0;
}

LRESULT BCWizardDialog::OnCaptionDone(WPARAM, LPARAM) {
  // Only the label changes: the button keeps the id IDCANCEL and so sends the same command under
  // each of the three captions.
  SetDlgItemText(IDCANCEL, "Done");
  return 0;
}

LRESULT BCWizardDialog::OnCaptionClose(WPARAM, LPARAM) {
  SetDlgItemText(IDCANCEL, "Close");
  return 0;
}

LRESULT BCWizardDialog::OnCaptionCancel(WPARAM, LPARAM) {
  SetDlgItemText(IDCANCEL, "Cancel");
  return 0;
}
