/*
 * Maps a result code to the string ids of its message box and shows that box. ShowErrorBox relies
 * on ErrorBoxTexts, which scans one constant table, so a code gains a box by gaining a row there.
 */
#include "core/BCResults.h"

#include "core/seams/BCUiDialogsSeam.h"

namespace {

struct ErrorBox {
  int code;
  int textId;
  int captionId;
};

constexpr ErrorBox kErrorBoxes[] = {
    {RESULT_SOCKS_AUTH_FAILED, 61381, 61382}, {RESULT_NO_NETWORK, 61297, 61296},
    {104, 61243, 61244},                      {RESULT_NO_SESSION, 61243, 61244},
    {RESULT_TIMEOUT, 61465, 61464},           {110, 61239, 61240},
    {RESULT_NETWORK_ERROR, 61245, 61246},     {RESULT_DATABASE_ERROR, 61241, 61242},
    {130, 61247, 61248},                      {RESULT_NO_SUCH_USER, 61275, 61274},
    {RESULT_SOCKS4_FAILED, 61314, 61313},     {RESULT_SOCKS5_FAILED, 61374, 61373},
    {RESULT_FIREWALL, 61330, 61331},          {RESULT_OLD_VERSION, 61417, 61416},
    {RESULT_STANDARD_MODE, 61583, 61584},
};

}  // namespace

bool ErrorBoxTexts(int code, int* textId, int* captionId) {
  for (const ErrorBox& box : kErrorBoxes) {
    if (box.code != code) continue;
    *textId = box.textId;
    *captionId = box.captionId;
    return true;
  }
  // Both outputs are left untouched on this path, so a caller must test the answer before it uses
  // them.
  return false;
}

int ShowErrorBox(int code, HWND) {
  int textId = 0, captionId = 0;
  if (!ErrorBoxTexts(code, &textId, &captionId)) return 0;
  return MessageBoxById(textId, captionId, MB_ICONSTOP);
}
