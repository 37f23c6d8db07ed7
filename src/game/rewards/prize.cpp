/*
 * Turns a prize record into amounts, a picture and a wallet change. The constructor reads
 * leniently, turning unusable fields into 0 or false, while isRecord is the strict test for
 * callers that want to reject such a record. draw() picks a layout by how many kinds are present
 * and also sets the count shown beside it. grant() hands the amounts to the coins manager.
 */
#include "game/rewards/prize.h"

#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "game/wallet/coinsManager.h"

namespace tarvok::game {

namespace {

int64_t wholeField(const nlohmann::json& record, const char* key) {
  if (!record.is_object()) return 0;
  auto it = record.find(key);
  if (it == record.end() || !it->is_number()) return 0;
  const double v = it->get<double>();
  // A weight or an amount below zero, or beyond any sensible bundle, gives nothing.
  if (!(v >= 0) || v > 1e9) return 0;
  return static_cast<int64_t>(v);
}

bool flagField(const nlohmann::json& record, const char* key) {
  if (!record.is_object()) return false;
  auto it = record.find(key);
  // Only a real boolean counts: 1 or "true" reads as false.
  return it != record.end() && it->is_boolean() && it->get<bool>();
}

struct Picture {
  const char* file;
  double x, y;
};

// One picture centred, two side by side and staggered, three in a triangle.
void layOut(std::vector<Picture>& pictures) {
  // A single picture keeps the 0, 0 it was created with. Four never come here together, as draw()
  // passes only the three hints.
  if (pictures.size() == 2) {
    pictures[0].x = 30, pictures[0].y = -15;
    pictures[1].x = -30, pictures[1].y = 15;
  } else if (pictures.size() == 3) {
    pictures[0].x = 60, pictures[0].y = -15;
    pictures[1].x = -60, pictures[1].y = -15;
    pictures[2].x = 0, pictures[2].y = 15;
  }
}

double drawnWidth(const engine::DisplayObject& o) {
  return o.localBounds().w;
}

}  // namespace

Prize::Prize(const PrizeServices& services, const nlohmann::json& record)
    : services_(services), record_(record.is_object() ? record : nlohmann::json::object()) {
  pins = wholeField(record_, "pins");
  hintRadar = wholeField(record_, "hRadar");
  hintCompass = wholeField(record_, "hCompass");
  hintThree = wholeField(record_, "hThree");
  prob = wholeField(record_, "prob");
  surprise_ = flagField(record_, "surprise");
}

bool Prize::isRecord(const nlohmann::json& record) {
  if (!record.is_object()) return false;
  for (const char* key : {"prob", "pins", "hRadar", "hCompass", "hThree"}) {
    auto it = record.find(key);
    if (it == record.end()) continue;
    if (!it->is_number()) return false;
    const double v = it->get<double>();
    // Unlike the constructor, this refuses fractions: 2.5 fails. The range is tested first because
    // casting a number too large for int64_t is undefined.
    if (!(v >= 0) || v > 1e9 || v != static_cast<double>(static_cast<int64_t>(v))) return false;
  }
  auto s = record.find("surprise");
  return s == record.end() || s->is_boolean();
}

PrizeView::Drawing Prize::draw(engine::Group& parent, double scaleForLong) {
  auto group = parent.add<engine::Group>();
  group->setName("prize");
  Drawing out;
  out.view = group;
  engine::Assets& assets = services_.assets;

  if (surprise_) {
    count_ = 1;
    group->add<engine::Image>(assets, kGift);
    out.isLong = true;
    // Half the width is the left edge only because this drawing is centred on its origin. The
    // value is unscaled, so a caller that scales the view must scale it too.
    out.left = -drawnWidth(*group) / 2;
    return out;
  }

  // Each kind present adds its picture; the last one present decides the count.
  std::vector<Picture> pictures;
  count_ = 0;
  if (hintRadar > 0) pictures.push_back({kRadar, 0, 0}), count_ = hintRadar;
  if (hintThree > 0) pictures.push_back({kThree, 0, 0}), count_ = hintThree;
  if (hintCompass > 0) pictures.push_back({kCompass, 0, 0}), count_ = hintCompass;
  // Pins come last for two reasons: their amount wins the count (radar 2 and pins 5 show 5), and
  // the first three of four pictures are then the hints, which the long layout relies on.
  if (pins > 0) pictures.push_back({kPins, 0, 0}), count_ = pins;

  if (pictures.size() == 4) {
    // Pins, a plus, then the three hints in their triangle, all at the long scale.
    const double k = scaleForLong;
    const double pinsW = k * 93, pinsH = k * 143, plusW = k * 136;
    // With k = 1 the pins are centred at -155, the plus at -155 + 83.7 = -71.3 and the hints at
    // -155 + 93 + 149.6 = 87.6. The left edge is then -155 - 46.5 = -201.5, with k already
    // included.
    const double x0 = -155 * k;
    auto pinsPicture =
        group->add<engine::Image>(assets, kPins, engine::Folder::Resource, pinsW, pinsH);
    pinsPicture->setX(x0);
    auto plus = group->add<engine::Image>(assets, kPlus, engine::Folder::Resource, plusW, plusW);
    plus->setX(x0 + 0.9 * pinsW);
    auto hints = group->add<engine::Group>();
    std::vector<Picture> three(pictures.begin(), pictures.begin() + 3);
    layOut(three);
    for (const Picture& p : three) hints->add<engine::Image>(assets, p.file)->setPosition(p.x, p.y);
    hints->setScale(k);
    hints->setX(x0 + pinsW + 1.1 * plusW);
    out.isLong = true;
    out.left = x0 - pinsW / 2;
    return out;
  }

  layOut(pictures);
  for (const Picture& p : pictures)
    group->add<engine::Image>(assets, p.file)->setPosition(p.x, p.y);
  out.left = -drawnWidth(*group) / 2;
  return out;
}

// A surprise is granted by its amounts like any other prize, though its picture shows only a gift.
// Nothing here remembers that a prize was granted, so each call sends the change again.
void Prize::grant() {
  // The wallet reads the kinds it knows from the prize and ignores the rest.
  Change change;
  // Kinds with a zero amount are left as Change creates them.
  if (pins) change.pins = pins;
  if (hintRadar) change.hintRadar = hintRadar;
  if (hintCompass) change.hintCompass = hintCompass;
  if (hintThree) change.hintThree = hintThree;
  services_.coinsManager.update(change);
}

}  // namespace tarvok::game
