// Placeholders until the toolkit lands.
#include "platform/surface.h"
#include "ui/dialogs.h"
#include "ui/line_editor.h"
#include "ui/popup.h"

PopupSave gPopupSave;

// The one call here that draws: it makes the rectangle the viewport, clears that and sets the old
// corners again.
void ClearRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const Viewport saved = GetViewport();
  SetViewport(x1, y1, x2, y2, true);
  ClearViewport();
  SetViewport(saved.x1, saved.y1, saved.x2, saved.y2, true);
}
// Saves and draws nothing, so ClosePopup has nothing to put back.
void OpenPopup(int16_t, int16_t, int16_t, int16_t) {}
void ClosePopup() {}
void PullDownMenu(int16_t, int16_t, std::string_view) {}
void ScrollRowsDown(int16_t, int16_t, int16_t, int16_t) {}
void ScrollRowsUp(int16_t, int16_t, int16_t, int16_t) {}
void ResetPopupForTests() { gPopupSave.image.reset(); }
void EditLine(int16_t, int16_t, int16_t, int16_t, std::string&) {}
void MessageBox(std::string_view) {}
// Answers no to each question, so a step that needs a yes is not taken.
bool ConfirmBox(std::string_view) { return false; }
uint8_t FileSynthBox(std::string_view) { return 0; }
