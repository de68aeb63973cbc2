#include "ui/rect.h"

#include "platform/surface.h"
#include "ui/popup.h"
#include "ui/zones.h"

void DrawFrame(const Rect& r) {
  DrawRectangle(r.x1, r.y1, r.x2, r.y2);
}

void ClearArea(const Rect& r) {
  ClearRect(r.x1, r.y1, r.x2, r.y2);
}

void AddZone(const Rect& r) {
  AddZone(r.x1, r.y1, r.x2, r.y2);
}

void OpenPopup(const Rect& r) {
  OpenPopup(r.x1, r.y1, r.x2, r.y2);
}
