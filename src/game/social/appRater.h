#pragma once
// Asks, at chosen moments, whether the player likes the game, and leads a willing player to
// the store's rating request. Asked until the player accepts once or declines three times,
// for the life of the installation.
namespace tarvok::game {

class CommEventRecorder;
class Popup;
class Utils;

class AppRater {
 public:
  static constexpr const char* kAccepted = "accept rating";
  static constexpr const char* kRejected = "reject rating";
  static constexpr int kMaxRejections = 3;
  static constexpr const char* kTitle = "هل أعجبتك لعبة طرفوك؟";
  static constexpr const char* kText = "إذا أعجبتك رجاءً ساعدنا وقيّمنا بخمس نجوم";
  static constexpr const char* kNo = "لا";
  static constexpr const char* kYes = "طبعاً";

  AppRater(CommEventRecorder& events, Popup& popup, Utils& utils);

  // Shows the question when it is still due.
  void ratingMomentHappened();
  bool isDue() const;

 private:
  CommEventRecorder& events_;
  Popup& popup_;
  Utils& utils_;
};

}  // namespace tarvok::game
