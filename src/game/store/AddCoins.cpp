#include "game/store/AddCoins.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "engine/tween/Transitions.h"
#include "game/common/sceneNavigation.h"
#include "game/persistence/app_settings.h"
#include "game/social/gameShare.h"
#include "game/social/shareDialog.h"
#include "game/store/iap.h"
#include "game/ui/Sounds.h"
#include "game/ui/popup.h"
#include "game/ui/utils.h"
#include "game/ui/utils_widget.h"

namespace tarvok::game {

namespace {

const Product kCatalogue[] = {
    {"IAP_HINTS1", Iap::IAP_HINTS1, 1, Change{.pins = 15, .hints = 2}},
    {"IAP_HINTS2", Iap::IAP_HINTS2, 5, Change{.pins = 99, .hints = 10}},
    {"IAP_HINTS3", Iap::IAP_HINTS3, 1, Change{.hints = 5}},
    {"IAP_HINTS4", Iap::IAP_HINTS4, 1, Change{.spins = 5}},
    {"IAP_HINTS5", Iap::IAP_HINTS5, 1, Change{}, true},
};

constexpr const char* kRowPicture = "res/ui/button_buy_pins_";
constexpr int kRestoreRow = 6;
constexpr double kFullRowWidth = 700;  // the full rows' picture
constexpr double kFrameInset = 22;     // room between a row and the frame's edge
constexpr double kScreenMargin = 8;
// The labels' ink on the light rows.
constexpr engine::Color kInk{0x1a / 255.0, 0x5e / 255.0, 0x68 / 255.0, 1};

std::string plus(int64_t n) {
  std::string text = std::to_string(n);
  text.insert(text.begin(), '+');
  return text;
}

}  // namespace

// The buy dialog: the title, the five product rows (four once the ads are gone) and the
// restore row on the "c" frame, over a dimming backdrop that takes every tap. The close icon
// and the back key take it away at once.
class BuyDialog : public std::enable_shared_from_this<BuyDialog> {
 public:
  BuyDialog(AddCoins& owner, AddCoinsServices& services, std::function<void()> onClosed)
      : owner_(owner), services_(services), onClosed_(std::move(onClosed)) {}
  ~BuyDialog() {
    if (backdrop_) backdrop_->removeSelf();
    if (group_) group_->removeSelf();
  }
  BuyDialog(const BuyDialog&) = delete;
  BuyDialog& operator=(const BuyDialog&) = delete;

  void build(engine::Group& parent);
  // Removes backdrop and dialog at once; tells the caller once.
  void close();
  bool isOpen() const { return open_ && inTree(); }
  bool inTree() const { return group_ && !group_->isRemoved(); }

 private:
  std::shared_ptr<engine::Group> addRow(int number, double x, double y, double rowScale);
  std::shared_ptr<engine::Text> addLabel(engine::Group& row, const std::string& text,
                                         const std::string& font, double size, double x);
  // The product's price at x, shrunk to `room` wide when the store's text is wider there.
  void addPrice(engine::Group& row, const Product& product, double x, double room);

  AddCoins& owner_;
  AddCoinsServices& services_;
  std::function<void()> onClosed_;
  std::shared_ptr<engine::Rectangle> backdrop_;
  std::shared_ptr<engine::Group> group_;
  BackSlot::Lease back_;
  // Each row with its centre's distance from the middle at full size.
  std::vector<std::pair<std::shared_ptr<engine::Group>, double>> rows_;
  bool open_ = true;
  engine::Scope scope_;
};

std::shared_ptr<engine::Text> BuyDialog::addLabel(engine::Group& row, const std::string& text,
                                                  const std::string& font, double size, double x) {
  engine::TextStyle style;
  style.text = text;
  style.font = font;
  style.size = size;
  style.color = kInk;
  auto label = row.add<engine::Text>(services_.engine.assets(), style);
  label->setPosition(x, -4);
  return label;
}

void BuyDialog::addPrice(engine::Group& row, const Product& product, double x, double room) {
  auto label =
      addLabel(row, owner_.priceLabel(product), services_.utils.numFont(), AddCoins::kPriceSize, x);
  label->setName(row.name() + ".price");
  // A store's price text ("19.99 ر.س.", "US$ 0.99") is far wider than the tier's "1$": at full
  // size it ran over the row's icon and off the half rows' ends.
  if (label->width() > room)
    Utils::fixTextSize(*label, AddCoins::kPriceSize, room, label->height());
}

std::shared_ptr<engine::Group> BuyDialog::addRow(int number, double x, double y, double rowScale) {
  auto row = group_->add<engine::Group>();
  row->setName("buyRow" + std::to_string(number));
  auto picture = row->add<engine::Image>(services_.engine.assets(),
                                         kRowPicture + std::to_string(number) + ".png");
  picture->setName("buyRow" + std::to_string(number) + ".picture");
  row->setScale(rowScale);
  row->setPosition(x * rowScale, y);
  rows_.push_back({row, x});
  services_.utils.addTouchEffects(*row);
  return row;
}

void BuyDialog::build(engine::Group& parent) {
  engine::Stage& stage = services_.engine.stage();
  engine::Assets& assets = services_.engine.assets();
  const double W = stage.contentWidth(), H = stage.contentHeight();

  backdrop_ = services_.utilsWidget.showOverlay({.parent = &parent});
  if (backdrop_) {
    backdrop_->setName("buyDialog.backdrop");
    // Nothing under the dialog is reached while it is open.
    backdrop_->addTapListener([](const engine::TapEvent&) { return true; });
  }
  group_ = parent.add<engine::Group>();
  group_->setName("buyDialog");
  group_->setPosition(W / 2 - parent.x(), H / 6 - parent.y());

  std::weak_ptr<BuyDialog> weak = weak_from_this();
  back_ = services_.sceneNavigation.onBack.set([weak] {
    auto self = weak.lock();
    // Gone with its scene: the key is not this dialog's any more.
    if (!self || !self->inTree()) return false;
    self->close();
    return true;
  });

  engine::TextStyle titleStyle;
  titleStyle.text = AddCoins::kBuyTitle;
  titleStyle.font = services_.utils.mainFont();
  titleStyle.size = AddCoins::kTitleSize;
  auto title = group_->add<engine::Text>(assets, titleStyle);
  title->setName("buyDialog.title");
  title->setY(AddCoins::kTitleY);

  const double rowScale = W < 0.9 * 800 ? 0.5 + 0.5 * W / 800 : 1.0;
  const bool noAds = services_.appSettings.getBool(AppSettings::purchaseNoAds);
  const std::string& numFont = services_.utils.numFont();
  double y = AddCoins::kTitleY + AddCoins::kRowStep / 2 + title->height() / 2;
  double height = AddCoins::kTitleY + title->height() / 2;
  auto nextLine = [&] {
    y += AddCoins::kRowStep;
    height += AddCoins::kRowStep;
  };
  auto onTap = [weak](engine::Group& row, std::function<void()> action) {
    row.addTapListener([weak, action = std::move(action)](const engine::TapEvent&) {
      if (auto self = weak.lock(); self && self->open_) action();
      return true;
    });
  };
  AddCoins& owner = owner_;
  auto buyOnTap = [&](engine::Group& row, const Product& p) {
    const std::string id = p.id;
    onTap(row, [&owner, id] { owner.buy(id); });
  };

  const auto products = AddCoins::catalogue();
  // Each price has the room between the icon drawn on its row and the row's end.
  // Rows 1 and 2: full width, pins, hints of all three kinds, price.
  for (int i = 0; i < 2; ++i) {
    const Product& p = products[i];
    auto row = addRow(i + 1, 0, y, rowScale);
    const double w = row->children().front()->width();
    const int64_t pins = p.bundle.pins.value_or(0), hints = p.bundle.hints.value_or(0) * 3;
    addLabel(*row, plus(pins), numFont, AddCoins::countSize(pins), -0.35 * w)
        ->setName(row->name() + ".pins");
    addLabel(*row, plus(hints), numFont, AddCoins::countSize(hints), -0.08 * w)
        ->setName(row->name() + ".hints");
    addPrice(*row, p, 0.3 * w, 0.34 * w);
    buyOnTap(*row, p);
    nextLine();
  }
  // Rows 3 and 4 share a line: hints on the left half, spins on the right.
  for (int i = 2; i < 4; ++i) {
    const Product& p = products[i];
    auto probe =
        std::make_shared<engine::Image>(assets, kRowPicture + std::to_string(i + 1) + ".png");
    const double w = probe->width();
    auto row = addRow(i + 1, i == 2 ? -w / 2 : w / 2, y, rowScale);
    const int64_t n = i == 2 ? p.bundle.hints.value_or(0) * 3 : p.bundle.spins.value_or(0);
    addLabel(*row, plus(n), numFont, AddCoins::countSize(n), -0.32 * w)
        ->setName(row->name() + (i == 2 ? ".hints" : ".spins"));
    addPrice(*row, p, 0.25 * w, 0.39 * w);
    buyOnTap(*row, p);
  }
  nextLine();
  if (!noAds) {
    const Product& p = products[4];
    auto row = addRow(5, 0, y, rowScale);
    const double w = row->children().front()->width();
    addPrice(*row, p, 0.25 * w, 0.34 * w);
    buyOnTap(*row, p);
    nextLine();
    auto restore = addRow(kRestoreRow, 0, y, rowScale);
    onTap(*restore, [&owner] { owner.restore(); });
    nextLine();
  }

  DialogBg bg = services_.utils.buildDialogBg(*group_, "c", height, true, [weak](engine::Group&) {
    if (auto self = weak.lock()) self->close();
  });
  bg.group->setName("buyDialog.bg");
  bg.group->setY(height / 2);
  bg.group->toBack();
  if (bg.closeIcon) bg.closeIcon->setName("buyDialog.close");
  // The rows stay inside the frame, which on a tall screen is narrower than they are.
  const double fullRow = kFullRowWidth;
  if (bg.width > 0 && fullRow * rowScale > bg.width - 2 * kFrameInset) {
    const double s = (bg.width - 2 * kFrameInset) / fullRow;
    for (auto& [row, x] : rows_) {
      row->setScale(s);
      row->setX(x * s);
    }
  }
  // A frame wider than the screen is shrunk to fit it, close icon included.
  if (bg.width > 0) group_->setScale(std::min(1.0, (W - 2 * kScreenMargin) / bg.width));
  for (const auto& child : bg.group->children()) {
    if (child->name() == "touchArea") child->setName("buyDialog.closeButton");
  }

  engine::TransitionOptions in;
  in.time = AddCoins::kGrowMs;
  in.easingFn = &Utils::overShoot;
  in.owner = scope_.owner();
  services_.engine.transitions().from(
      *group_, {{"xScale", AddCoins::kGrowFrom}, {"yScale", AddCoins::kGrowFrom}}, std::move(in));
}

void BuyDialog::close() {
  if (!open_) return;
  open_ = false;
  // The caller is told only while the scene it opened the dialog in is still there.
  const bool told = inTree();
  back_.release();
  if (backdrop_) backdrop_->removeSelf();
  backdrop_.reset();
  if (group_) group_->removeSelf();
  group_.reset();
  auto done = std::move(onClosed_);
  if (told && done) done();
}

// ---- AddCoins

AddCoins::AddCoins(AddCoinsServices services) : services_(std::move(services)) {
  services_.iap.setCrediting({
      .credit = [this](const std::string& id, bool restored) { return credit(id, restored); },
      .credited = [this](const std::string& id) { purchaseCompleted(id); },
  });
}

AddCoins::~AddCoins() {
  services_.iap.setCrediting({});
}

std::span<const Product> AddCoins::catalogue() {
  return kCatalogue;
}

const Product* AddCoins::product(const std::string& productId) {
  for (const Product& p : kCatalogue) {
    if (productId == p.id) return &p;
  }
  return nullptr;
}

std::string AddCoins::priceLabel(const Product& product) const {
  // The store's text is shown as it is: it is never read as a number.
  if (const auto& prices = services_.iap.localizedPrices()) {
    if (auto it = prices->find(product.id); it != prices->end() && !it->second.empty())
      return it->second;
  }
  return std::to_string(product.priceTier) + "$";
}

double AddCoins::countSize(double n) {
  if (n != std::floor(n)) return 40;
  if (n < 10) return 50;
  if (n < 100) return 46;
  return 42;
}

std::string AddCoins::shareSubtitle(const Change& award) {
  const int64_t pins = award.pins.value_or(0);
  if (pins > 1) return kShareLead + std::to_string(pins) + kSharePins;
  return std::string(kShareLead) + kShareHints;
}

bool AddCoins::shareOpen() const {
  return share_ && share_->isOpen() && share_->view() && !share_->view()->isRemoved();
}

bool AddCoins::buyDialogOpen() const {
  return buy_ && buy_->isOpen();
}

void AddCoins::closeBuyDialog() {
  if (buy_) buy_->close();
}

void AddCoins::showBuyDialog(engine::Group& view, std::function<void()> onClosed) {
  if (buyDialogOpen()) {
    engine::logLine(kTag, "the buy dialog is open already");
    return;
  }
  // The prices are asked for with the first dialog (they stay once known).
  services_.iap.refreshPrices();
  buy_ = std::make_shared<BuyDialog>(*this, services_, std::move(onClosed));
  buy_->build(view);
}

bool AddCoins::buy(const std::string& productId) {
  if (!product(productId)) return false;
  return services_.iap.purchase(productId,
                                [this](const std::string& id) { purchaseCompleted(id); });
}

bool AddCoins::restore() {
  return services_.iap.restore([this](const std::string& id) { purchaseCompleted(id); });
}

bool AddCoins::credit(const std::string& productId, bool restored) {
  const Product* p = product(productId);
  if (!p) {
    engine::logLine(kTag, "no product \"" + productId + "\" in the catalogue; nothing paid");
    return false;
  }
  if (restored && !p->removesAds) {
    engine::logLine(kTag,
                    std::string(p->name) + " is used up when bought: a restore gives nothing");
    return false;
  }
  services_.coinsManager.update(p->bundle);
  if (p->removesAds) services_.appSettings.set(AppSettings::purchaseNoAds, true);
  if (services_.appSettings.getInt(AppSettings::purchased) < p->priceTier)
    services_.appSettings.set(AppSettings::purchased, p->priceTier);
  return true;
}

void AddCoins::purchaseCompleted(const std::string& productId) {
  const Product* p = product(productId);
  if (!p) return;
  if (!p->removesAds) {
    services_.iap.consumePurchase(productId);
    return;
  }
  closeBuyDialog();
  if (services_.adsRemoved) services_.adsRemoved();
  services_.engine.events().dispatch(OnAdsRemoved{});
  PopupOptions o;
  o.width = "b";
  o.height = 480;
  o.title = kNoAdsTitle;
  o.text = kNoAdsText;
  o.sound = std::string(Sounds::spinAward);
  o.closeable = true;
  o.positiveText = kNoAdsButton;
  services_.popup.show(std::move(o));
}

void AddCoins::showShareDialog(engine::Group& view, const Change& award,
                               std::function<void()> onClosed) {
  if (shareOpen()) {
    engine::logLine(kTag, "the share dialog is open already");
    return;
  }
  shareClosed_ = std::move(onClosed);
  ShareDialogOptions o;
  o.parent = &view;
  o.title = kShareTitle;
  o.title2 = shareSubtitle(award);
  o.onComplete = [this, award](ShareDialog&, const std::string& network) {
    sharePicked(network, award);
  };
  o.onCancelled = [this](ShareDialog&) { shareClosed(); };
  share_ = ShareDialog::newDialog(services_.shareDialog, std::move(o));
  // The back key closes it as its close icon does, and the caller hears of both.
  shareBack_ = services_.sceneNavigation.onBack.set([this] {
    if (!shareOpen()) {
      shareBack_.release();
      shareClosed_ = nullptr;
      return false;
    }
    share_->removeDialog();
    shareClosed();
    return true;
  });
}

void AddCoins::shareClosed() {
  shareBack_.release();
  if (auto done = std::move(shareClosed_)) done();
}

void AddCoins::sharePicked(const std::string& network, const Change& award) {
  // The first share of the installation pays, whether or not the post is made.
  if (services_.appSettings.getInt(AppSettings::shareTimes) == 0) {
    CoinsManager& coins = services_.coinsManager;
    services_.engine.timers().after(
        kShareAwardMs, [&coins, award] { coins.update(award); }, scope_.owner());
  }
  services_.appSettings.set(AppSettings::shareTimes,
                            services_.appSettings.getInt(AppSettings::shareTimes) + 1);
  services_.gameShare.shareTo(network, scope_.owner());
}

}  // namespace tarvok::game
