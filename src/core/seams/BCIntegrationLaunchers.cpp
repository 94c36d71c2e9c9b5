/*
 * Opens the update offer, the invitation by mail and the pager address. The update offer takes the
 * longest path: the packet is read into a BCUpdateOffer, its mandatory flag is stored globally,
 * and only then is it decided whether a window opens. The invitation goes into the registry of the
 * record it concerns.
 */
#include "core/seams/BCIntegrationLaunchers.h"

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCOwners.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCPacket.h"
#include "data/BCWindowRegistry.h"

namespace {

// The order of the reads is the order of the fields in the packet, so none can be moved. Only a
// byte of exactly 1 makes the offer mandatory; 2 counts as 0.
void ReadOfferFields(BCPacket* packet, BCUpdateOffer* into) {
  BCUpdateOffer& offer = *into;
  packet->ReadStringInto(offer.path, sizeof offer.path);
  packet->ReadStringInto(offer.host, sizeof offer.host);
  offer.size = packet->ReadInt();
  offer.mandatory = packet->ReadByte() == 1 ? 1 : 0;
  packet->ReadStringInto(offer.newVersion, sizeof offer.newVersion);
  packet->ReadStringInto(offer.description, sizeof offer.description);
  packet->ReadStringInto(offer.site, sizeof offer.site);
}

// False when the offer is cut short.
bool ReadUpdateOffer(BCPacket* packet, BCUpdateOffer* into) {
  BCUpdateOffer& offer = *into;
  try {
    // Reading starts at the beginning wherever the packet stood before.
    packet->Seek(0);
    ReadOfferFields(packet, &offer);
  } catch (const ZCException&) {
    return false;
  }
  // A pointer, not a copy, unlike the other texts of the offer.
  offer.version = g_VersionText;
  return true;
}

}  // namespace

// An offer that comes while the owner registers is dropped; a mandatory
// one that finds the download window open takes him off-line.
int OpenUpdateDownload(BCPacket* packet) {
  BCUpdateOffer offer;
  if (!packet || !ReadUpdateOffer(packet, &offer)) return least::Say(0, "update offer cut short: dropped");
  // Stored before the checks below, so it holds even when no window opens.
  g_UpdateMandatory = offer.mandatory;
  const BCLaunchRow row{WK_UPDATE_DOWNLOAD, KEY_NONE, 227, BCLaunchShow::TemplateVisible, "update offer"};
  BCWindowRegistry* owner = launch::OwnerWindows();
  if (!owner) return launch::NoOwner(row.what);
  if (launch::ActivateOpen(*owner, row)) {
    if (offer.mandatory) GoOffline(0, 0, 0);
    return 1;
  }
  if (owner->HasKind(WK_REGISTRATION)) return 0;
  auto* make = IntegrationSeamOps().MakePatchDownloadDialog;
  // The offer is local to this call, so the maker must copy whatever its window needs later.
  return launch::OpenMade(owner, row, make ? make(offer) : nullptr);
}

int OpenSendProgram(BCContact* record, const char* text) {
  if (!record) return 0;
  const BCLaunchRow row{WK_SEND_PROGRAM, KEY_NONE, 1543, BCLaunchShow::TemplateVisible, "invitation by mail"};
  return LaunchWindow(record->m_windows, row, IntegrationSeamOps().MakeInviteByMailDialog, record, text);
}

int OpenSendPagerAddress() {
  return LaunchOwnerWindow({WK_PAGER_ADDRESS, KEY_NONE, 1556, BCLaunchShow::TemplateVisible, "pager address"},
                           IntegrationSeamOps().MakeSendPagerAddressDialog);
}
