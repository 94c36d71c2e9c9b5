/*
 * Paints one row of a contact list and can also describe, without painting, what the row shows.
 * DrawContactItem sets up a memory bitmap, picks the heading, button or contact routine by the
 * item's tag and copies the result out in one step, which avoids flicker. For contacts, RecordLook
 * decides text, pictures and style for both painting and DescribeContactItem, so the two agree.
 * The current owner supplies colours and status and may be null, in which case system colours are
 * used. The blink phase is read at paint time, so blinking needs the rows to be repainted.
 */
#include "ui/BCContactPainter.h"

#include <string>

#include "core/BCLoginFlow.h"
#include "core/BCNotify.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPrefs.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinImages.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/gdi/WinText.h"
#include "ui/BCSharedGdi.h"

namespace {

// The text colour of a selected contact, whatever highlight text colour the system has.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kIconX = 1;
constexpr int kNameX = 21;
// The separator's etched lines need this many free pixels beside the text.
constexpr int kLinesFrom = 5;

// The status overlays of a contact's row, the first flag set winning.
struct Overlay {
  DWORD flag;
  int icon;
};
// The order is the priority: a status with both the away and the do-not-disturb flag gets the
// do-not-disturb icon.
constexpr Overlay kOverlays[] = {
    {STATUS_DND, ICON_OVERLAY_DND},
    {STATUS_OCCUPIED, ICON_OVERLAY_OCCUPIED},
    {STATUS_NA, ICON_OVERLAY_NA},
    {STATUS_AWAY, ICON_OVERLAY_AWAY},
    {STATUS_INVISIBLE, ICON_OVERLAY_INVISIBLE},
    {STATUS_FREE_FOR_CHAT, ICON_OVERLAY_FREE_FOR_CHAT},
};

// What the drawing helpers share. The dc belongs to the memory bitmap, so (0, 0) is the row's own
// corner and not the list's.
struct Row {
  HDC dc;
  int width;
  int height;
  bool selected;
  BCOwner* owner;
};

COLORREF Background(const BCOwner* owner) {
  return owner ? owner->GetContactListColor() : GetSysColor(COLOR_BTNFACE);
}

// Has to cover the whole row, because a new bitmap's contents are undefined.
void Fill(const Row& row, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  RECT all{0, 0, row.width, row.height};
  FillRect(row.dc, &all, brush);
  DeleteObject(brush);
}

// Does not hand back the old font; DrawContactItem saves and restores it. A null font leaves the
// current one in place.
void Select(HDC dc, CFont* font) {
  if (font) SelectObject(dc, static_cast<HFONT>(*font));
}

SIZE Extent(HDC dc, const std::string& text) {
  SIZE size{0, 0};
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

void Text(HDC dc, int x, int y, const std::string& text) { TextOut(dc, x, y, text.c_str(), static_cast<int>(text.size())); }

// LineTo leaves out its end point, so the line covers from to to - 1. The pen is taken out of the
// dc before it is deleted.
void Line(HDC dc, int y, int from, int to, COLORREF color) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HPEN old = SelectObject(dc, pen);
  MoveToEx(dc, from, y, nullptr);
  LineTo(dc, to, y);
  SelectObject(dc, old);
  DeleteObject(pen);
}

std::string SeparatorText(const BCListItem* item) {
  const char* name = item->GetName();
  std::string text = name ? name : "";
  // While both flags are set, a heading "Online" reads "Last Online".
  if (g_QuietReconnect && g_WasOnline) return "Last " + text;
  return text;
}

void DrawSeparator(const Row& row, const BCListItem* item) {
  Select(row.dc, GetHeaderFont());
  std::string text = SeparatorText(item);
  SIZE size = Extent(row.dc, text);
  // The font must be selected before this measurement. In a row 200 wide, a text of 60 leaves 140
  // free and starts at 70, with lines from 1 to 67 and from 132 to 198. A text wider than the row
  // starts at 0 and is cut on the right.
  int free = row.width - size.cx;
  int x = free < 0 ? 0 : free / 2;
  Fill(row, Background(row.owner));
  if (free >= kLinesFrom) {
    int y = row.height / 2;
    // A dark line with a light one directly below it looks engraved.
    const int colors[] = {COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
    for (int k = 0; k < 2; ++k) {
      Line(row.dc, y + k, 1, x - 2, GetSysColor(colors[k]));
      Line(row.dc, y + k, x + size.cx + 2, row.width - 1, GetSysColor(colors[k]));
    }
  }
  SetBkMode(row.dc, TRANSPARENT);
  SetTextColor(row.dc, GetSysColor(COLOR_BTNTEXT));
  Text(row.dc, x, (row.height - size.cy) / 2, text);
}

void DrawButton(const Row& row, const BCButtonItem* button) {
  Fill(row, Background(row.owner));
  Select(row.dc, GetHeaderFont());
  std::string text = button->m_longText ? button->m_longText : "";
  SIZE size = Extent(row.dc, text);
  // In a row 100 wide, a long text of 97 pixels gives way to the short one and a text of 96 stays.
  // The short text is measured again for centring, but not checked for fit.
  if (size.cx + 3 >= row.width && button->m_shortText) {
    text = button->m_shortText;
    size = Extent(row.dc, text);
  }
  RECT frame{2, 3, row.width - 1, row.height};
  DrawFrameControl(row.dc, &frame, DFC_BUTTON, DFCS_BUTTONPUSH | (row.selected ? DFCS_CHECKED : 0));
  // A pressed button's text moves one pixel right and down along with its face.
  int shift = row.selected ? 1 : 0;
  SetBkMode(row.dc, TRANSPARENT);
  SetTextColor(row.dc, GetSysColor(COLOR_BTNTEXT));
  Text(row.dc, (row.width - size.cx - 3) / 2 + shift, (row.height - size.cy) / 2 + shift, text);
}

DWORD OwnerStatus(const BCOwner* owner) { return owner ? owner->m_statusFlags : 0; }

// Whether a waiting event's picture is lit in this blink phase.
bool WaitingIconLit(const Row& row, const BCContact* contact) {
  DWORD status = OwnerStatus(row.owner);
  if (contact->m_showingEventMark) return true;
  bool urgent = contact->HasUnreadEvents() && contact->IsFirstEventUrgent();
  // Occupied keeps the picture steady unless the first unread event is urgent, while
  // do-not-disturb keeps it steady even then. Otherwise it disappears whenever g_BlinkPhase is 0.
  if ((status & STATUS_OCCUPIED) && !urgent) return true;
  if (status & STATUS_DND) return true;
  return g_BlinkPhase != 0;
}

// The owner's own row never shows a status overlay, only the mark for accepting from listed
// contacts alone.
int OverlayOf(const BCOwner* owner, const BCContact* contact) {
  if (contact->GetListKind() == KIND_OWNER)
    return owner && owner->m_acceptOnlyFromList ? ICON_OVERLAY_ONLY_FROM_LIST : -1;
  return ContactOverlayIcon(contact->m_statusFlags);
}

void DrawPicture(const Row& row, int index) {
  CImageList* icons = GetSharedImageList();
  // An index of -1 means no picture, so callers pass it on unchecked.
  if (!icons || index < 0) return;
  const int y = (row.height - platform::ScaleToDpiStep(kSharedIconSize)) / 2;
  platform::DrawImageAtDpi(*icons, index, row.dc, platform::ScaleToDpiStep(kIconX), y, ILD_TRANSPARENT);
}

void DrawPictures(const Row& row, const BCContact* contact, const BCRowLook& look) {
  if (look.waiting) {
    if (WaitingIconLit(row, contact)) DrawPicture(row, look.picture);
    return;
  }
  DrawPicture(row, look.picture);
  // Drawn second and at the same place, so that the overlay lies on top of the picture.
  DrawPicture(row, look.overlay);
}

bool ShownItalic(const BCOwner* owner, const BCContact* contact) {
  if (contact->m_awayToUser) return true;
  DWORD number = contact->m_number;
  // Contacts without a number are not looked up in the owner's lists.
  return number != 0 && owner && (owner->IsInInvisibleList(number) || owner->IsInVisibleList(number));
}

COLORREF ListColor(const Row& row, int listKind) {
  if (!row.owner) return GetSysColor(COLOR_WINDOWTEXT);
  // The group serves as an index into the owner's colours, so one out of range falls back to the
  // window text colour.
  return listKind >= 0 && listKind < LIST_COLORS ? row.owner->GetListColor(listKind) : GetSysColor(COLOR_WINDOWTEXT);
}

BCRowLook RecordLook(const BCListItem* item, const BCOwner* owner) {
  BCRowLook look;
  const char* name = item->GetName();
  look.text = name ? name : "";
  const auto* contact = dynamic_cast<const BCContact*>(item);
  // An item that is no contact shows only its name; both picture indexes stay -1.
  if (!contact) return look;
  look.waiting = contact->m_firstEventKind != 0;
  if (look.waiting) {
    look.picture = GetEventTypeIcon(contact->m_firstEventKind);
  } else {
    look.picture = GetReadEventIcon(contact->m_prevFirstEventKind);
    look.overlay = OverlayOf(owner, contact);
  }
  look.italic = ShownItalic(owner, contact);
  look.doubled = contact->m_storedEventMark != 0;
  return look;
}

void DrawContact(const Row& row, const BCListItem* item) {
  const auto* contact = dynamic_cast<const BCContact*>(item);
  BCRowLook look = RecordLook(item, row.owner);
  Fill(row, row.selected ? GetSysColor(COLOR_HIGHLIGHT) : Background(row.owner));
  SetTextColor(row.dc, row.selected ? kWhite : ListColor(row, item->m_group));
  if (contact) DrawPictures(row, contact, look);
  Select(row.dc, look.italic ? GetItalicFont() : GetNormalFont());
  SIZE size = Extent(row.dc, look.text);
  int y = (row.height - size.cy) / 2;
  SetBkMode(row.dc, TRANSPARENT);
  const int x = platform::ScaleToDpiStep(kNameX);
  Text(row.dc, x, y, look.text);
  // The second pass thickens the letters by one pixel. It relies on the transparent mode set
  // above, as an opaque background would wipe out part of the first pass.
  if (look.doubled) Text(row.dc, x + 1, y, look.text);
}

}  // namespace

int ContactOverlayIcon(DWORD status) {
  for (const Overlay& o : kOverlays)
    if (status & o.flag) return o.icon;
  return -1;
}

void DrawContactItem(HDC dc, const DRAWITEMSTRUCT* item) {
  if (!dc || !item) return;
  const auto* entry = reinterpret_cast<const BCRowEntry*>(item->itemData);
  if (!entry || !entry->item) return;
  const RECT& r = item->rcItem;
  int width = r.right - r.left, height = r.bottom - r.top;
  // An empty rectangle has nothing to show and could not give a usable bitmap.
  if (width <= 0 || height <= 0) return;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  HBITMAP oldBitmap = SelectObject(mem, bitmap);
  HGDIOBJ oldFont = GetCurrentObject(mem, OBJ_FONT);
  Row row{mem, width, height, (item->itemState & ODS_SELECTED) != 0, g_CurrentOwner};
  const BCListItem* what = entry->item;
  if (what->m_tag == TAG_SEPR) {
    DrawSeparator(row, what);
  } else if (const auto* button = dynamic_cast<const BCButtonItem*>(what); button && what->m_tag == TAG_BUTT) {
    DrawButton(row, button);
  } else {
    DrawContact(row, what);
  }
  BitBlt(dc, r.left, r.top, width, height, mem, 0, 0, SRCCOPY);
  // The old font and bitmap go back first, because a bitmap still selected into a dc cannot be
  // deleted and the fonts are shared.
  SelectObject(mem, oldFont);
  SelectObject(mem, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(mem);
}

BCRowLook DescribeContactItem(const BCRowEntry* entry) {
  BCRowLook look;
  // Without an item the default look is returned: a Record with empty text and no pictures.
  if (!entry || !entry->item) return look;
  const BCListItem* what = entry->item;
  if (what->m_tag == TAG_SEPR) {
    look.kind = BCRowLook::Separator;
    look.text = SeparatorText(what);
  } else if (const auto* button = dynamic_cast<const BCButtonItem*>(what); button && what->m_tag == TAG_BUTT) {
    look.kind = BCRowLook::Button;
    look.text = button->m_longText ? button->m_longText : "";
  } else {
    look = RecordLook(what, g_CurrentOwner);
  }
  return look;
}
