/*
 * Turns the phone texts of peers into structs and builds the reply text. Both parsers cut the text
 * with SplitPhoneFields, then accept it only if the number of fields and the kind character fit;
 * any other text is kept whole as plain words. BuildPhoneReplyText writes the form that
 * ParsePhoneReply reads, and KeepCurrentLocation stores a received location in a list.
 */
#include "phone/BCPhoneReplyText.h"

#include <cstdlib>

#include "data/BCNumberedRecords.h"

namespace {

constexpr char kSeparator = '\xFE';
constexpr std::size_t kRequestFields = 6;
constexpr std::size_t kReplyLocationFields = 7;
// Longer than any reminder the panes offer, short enough to stay a day.
constexpr int kMostMinutes = 24 * 60;

std::string Field(const char* text) { return text ? text : ""; }

// A text of another form, shown as it came: its fields between blanks.
std::string Joined(const std::vector<std::string>& fields) {
  std::string all;
  for (const std::string& field : fields) {
    if (field.empty()) continue;
    if (!all.empty()) all += ' ';
    all += field;
  }
  return all;
}

}  // namespace

// There is at least one field, so f[0] exists even for null or an empty text; two separators give
// three fields. Bytes past the limit are dropped up to the next separator.
std::vector<std::string> SplitPhoneFields(const char* text) {
  std::vector<std::string> fields(1);
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == kSeparator) {
      fields.emplace_back();
    } else if (fields.back().size() < kPhoneFieldLimit) {
      fields.back() += *p;
    }
  }
  return fields;
}

BCPhoneRequestText ParsePhoneRequest(const char* text) {
  const std::vector<std::string> f = SplitPhoneFields(text);
  BCPhoneRequestText request;
  // The count is tested first, which keeps f[5] within range. A last field such as "10" fails the
  // length test.
  const bool known = f.size() == kRequestFields && f[5].size() == 1 &&
                     (f[5][0] == PHONE_ASK_MAY_I_CALL || f[5][0] == PHONE_ASK_CALL_ME);
  if (!known) {
    // Joined fields can be longer than one field may be, so the limit is applied again.
    request.subject = Joined(f).substr(0, kPhoneFieldLimit);
    return request;
  }
  request.subject = f[0];
  request.location = f[1];
  request.areaCode = f[2];
  request.number = f[3];
  request.country = f[4];
  request.kind = f[5][0];
  return request;
}

BCPhoneReplyText ParsePhoneReply(const char* text) {
  const std::vector<std::string> f = SplitPhoneFields(text);
  BCPhoneReplyText reply;
  const bool kindKnown = f.size() >= 2 && f[1].size() == 1 &&
                         (f[1][0] == PHONE_REPLY_WILL_CALL || f[1][0] == PHONE_REPLY_CALL_ME ||
                          f[1][0] == PHONE_REPLY_OTHER);
  // Two fields fit each known kind, seven only the call-me reply. A '0' followed by a location is
  // therefore shown as plain text.
  const bool formed = kindKnown && (f.size() == 2 || (f[1][0] == PHONE_REPLY_CALL_ME && f.size() == kReplyLocationFields));
  if (!formed) {
    reply.text = Joined(f).substr(0, kPhoneFieldLimit);
    return reply;
  }
  reply.text = f[0];
  reply.kind = f[1][0];
  if (f.size() == kReplyLocationFields) {
    reply.hasLocation = true;
    reply.location = f[2];
    reply.areaCode = f[3];
    // In a reply the country comes before the number; in a request it comes after.
    reply.country = f[4];
    reply.number = f[5];
    reply.extension = f[6];
  }
  return reply;
}

// Text and fields are written as they are, so none may contain 0xFE, which would shift the fields
// after it. "10" with kind '1' and a location gives seven fields.
std::string BuildPhoneReplyText(char kind, const std::string& text, const BCPhoneLocation* location) {
  std::string reply = text;
  reply += kSeparator;
  reply += kind;
  if (kind != PHONE_REPLY_CALL_ME || !location) return reply;
  for (const char* field : {location->m_location, location->m_areaCode, location->m_country, location->m_number,
                            location->m_extension}) {
    reply += kSeparator;
    reply += Field(field);
  }
  return reply;
}

int PhoneWhenMinutes(const std::string& when) {
  // Four digits are enough for the largest value, 1440, and keep atoi from overflowing. "1440"
  // passes, while "1441" and "-5" give 0.
  if (when.empty() || when.size() > 4) return 0;
  for (char c : when)
    if (c < '0' || c > '9') return 0;
  const int minutes = std::atoi(when.c_str());
  return minutes <= kMostMinutes ? minutes : 0;
}

void KeepCurrentLocation(BCPhoneLocationList* list, const std::string& name, const std::string& areaCode,
                         const std::string& number, const std::string& country, const std::string* extension) {
  if (!list || name.empty()) return;
  BCPhoneLocation* kept = nullptr;
  for (int i = 0; i < list->GetCount(); ++i) {
    BCPhoneLocation* location = list->GetLocation(i);
    // Only the first location of that name is taken; a second one of the same name loses its mark
    // like the others.
    if (!kept && location->HasName(name.c_str()))
      kept = location;
    else
      location->m_isCurrent = 0;
  }
  if (!kept) {
    kept = new BCPhoneLocation;
    kept->SetLocation(name.c_str());
    list->Add(kept);
  }
  kept->SetAreaCode(areaCode.c_str());
  kept->SetNumber(number.c_str());
  kept->SetCountry(country.c_str());
  // Null leaves the stored extension alone, as a phone request carries none.
  if (extension) kept->SetExtension(extension->c_str());
  kept->m_isCurrent = 1;
}
