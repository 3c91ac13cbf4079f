#include "app/views.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTextLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/frame_report.h"
#include "app/game_host.h"
#include "render/damage_boxes.h"

namespace tw {

namespace {

QFont GameFont(double points, bool bold) {
  QFont f(QStringLiteral("Comic Sans MS"));
  f.setPixelSize(FontPixels(static_cast<float>(points)));
  f.setBold(bold);
  return f;
}

const QColor kNavy(0, 0, 128);
const QColor kDarkBlue(0, 0, 192);
const QColor kLightYellow(255, 255, 128);
const QColor kYellow(255, 255, 0);

struct WindowStyle {
  QColor background;
  QFont buttonFont;
  bool frameless;
};

WindowStyle StyleOf(WindowId id) {
  switch (id) {
    case WindowId::splash: return {kDarkBlue, GameFont(9.75, true), true};
    case WindowId::Form1: return {kNavy, GameFont(11.25, false), false};
    case WindowId::Form2: return {QColor(138, 90, 43), GameFont(9.75, true), true};
    case WindowId::Form3: return {kDarkBlue, GameFont(9.75, true), true};
    case WindowId::opts: return {kDarkBlue, GameFont(9.75, true), true};
    case WindowId::about: return {kDarkBlue, GameFont(9.75, true), true};
    case WindowId::msgbox: return {kDarkBlue, GameFont(9.75, true), false};
  }
  return {kDarkBlue, GameFont(9.75, false), true};
}

// Controls stack by kind, whatever their names: pictures and panels at the
// back, then lists and words, with the buttons and boxes a player works on top.
int StackRank(Kind kind) {
  switch (kind) {
    case Kind::Picture: return 0;
    case Kind::Shape: return 1;
    case Kind::List: return 2;
    case Kind::Label: return 3;
    case Kind::Check: return 4;
    case Kind::Button: return 5;
  }
  return 0;
}

const QColor kOutline(27, 31, 51);
const QColor kFrame(128, 128, 255);

// The message box: the band its title stands in, the warning sign's size,
// and how far below the top of the item dialog it stands.
constexpr int kTitleBand = 32;
constexpr int kSignWidth = 40;
constexpr int kSignHeight = 36;
constexpr int kOverDescription = 24;

void SetColours(QWidget* w, const QColor& text, const QColor* background) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Text, text);
  if (background) {
    p.setColor(QPalette::Window, *background);
    p.setColor(QPalette::Base, *background);
    w->setAutoFillBackground(true);
  } else {
    w->setAutoFillBackground(false);
    w->setAttribute(Qt::WA_TranslucentBackground);
  }
  w->setPalette(p);
}

}  // namespace

void OutlinedLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFontMetrics fm(font());
  QPainterPath path;
  path.addText(0, fm.ascent(), font(), text());
  p.setPen(QPen(outline, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  p.setPen(Qt::NoPen);
  p.setBrush(palette().color(QPalette::WindowText));
  p.drawPath(path);
}

void TextBlock::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  const QFont f = font();
  const QFontMetricsF fm(f);
  const QRectF box = QRectF(rect()).adjusted(marginX * zoom, marginY * zoom, -marginX * zoom, -marginY * zoom);
  // Each paragraph ("\r\n" or "\n" apart) wrapped to the box's width.
  std::vector<std::unique_ptr<QTextLayout>> paragraphs;
  std::vector<QTextLine> lines;
  for (QString para : text().split('\n')) {
    para.remove('\r');
    auto layout = std::make_unique<QTextLayout>(para, f);
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
      line.setLineWidth(box.width());
      lines.push_back(line);
    }
    layout->endLayout();
    paragraphs.push_back(std::move(layout));
  }
  if (lines.empty()) return;
  const double count = static_cast<double>(lines.size());
  double pitch = fm.height() * spacing;
  if (pitch * (count - 1) + fm.height() > box.height() && count > 1)
    pitch = std::max(fm.height() * 0.9, (box.height() - fm.height()) / (count - 1));
  const double tall = pitch * (count - 1) + fm.height();
  double y = middle ? box.top() + std::max(0.0, (box.height() - tall) / 2) : box.top();
  const bool centred = align == Align::Centre || (align == Align::CentreWhenShort && lines.size() == 1);
  for (QTextLine& line : lines) {
    const double x = centred ? box.left() + (box.width() - line.naturalTextWidth()) / 2 : box.left();
    line.setPosition(QPointF(x, y));
    y += pitch;
  }
  for (const auto& layout : paragraphs) layout->draw(&p, QPointF(0, 0));
}

void GameCheckBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Drawn in layout pixels; the zoom scales the whole of it.
  p.scale(zoom, zoom);
  const double height = this->height() / zoom;
  const int size = 18;
  const QRectF box(2, (height - size) / 2.0, size, size);
  const QColor text = isEnabled() ? palette().color(QPalette::WindowText) : QColor(150, 150, 170);
  p.setPen(QPen(kLightYellow, 2));
  p.setBrush(QColor(0, 0, 96));
  p.drawRoundedRect(box, 3, 3);
  if (isChecked()) {
    QPainterPath tick;
    tick.moveTo(box.left() + 4, box.center().y());
    tick.lineTo(box.left() + 8, box.bottom() - 4);
    tick.lineTo(box.right() - 3, box.top() + 3);
    p.setPen(QPen(kYellow, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
  }
  // The caption in the widget's own (zoomed) font, at the screen's pixels.
  p.resetTransform();
  p.setPen(text);
  p.setFont(font());
  const double left = (box.right() + 8) * zoom;
  p.drawText(QRectF(left, 0, this->width() - left, this->height()), Qt::AlignLeft | Qt::AlignVCenter, this->text());
}

bool GameCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void PictureBox::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && onClick) onClick();
}

void PictureBox::mouseMoveEvent(QMouseEvent*) {
  if (onHover) onHover();
}

PlayField::PlayField(QWidget* parent, const Surface& buffer, HiResField& large)
    : QWidget(parent), buffer_(buffer), large_(large), report_(FrameReport::Get()) {
  // It paints every one of its pixels, opaque: nothing need be painted under it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // While a new scale's pictures are drawn, a look every few milliseconds
  // (the game's own frames may be held, by a pause or a dialog).
  poll_.setInterval(10);
  QObject::connect(&poll_, &QTimer::timeout, [this] { TakeUpScale(); });
}

void PlayField::TakeUpScale() {
  if (large_.Poll()) repaint();
  if (!large_.ScalePending()) poll_.stop();
}

void PlayField::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  const double dpr = devicePixelRatioF();
  const double scale = zoom * dpr;
  // A new scale's pictures are drawn meanwhile on other threads: until they
  // are, the field shows its frames as it drew them before (the back buffer,
  // or the field at the old scale), stretched to the new size.
  large_.AskScale(scale);
  if (large_.ScalePending() && !poll_.isActive()) poll_.start();
  const bool straight = scale == 1 && large_.Scale() == 1;
  // Every pixel of the play field is opaque (at 1x and drawn large alike), so
  // its pixels read as plain RGB are the same colours: shown that way the
  // window gets a straight copy instead of a blend of every pixel, every frame.
  const QImage& field = straight ? buffer_.img : large_.Shown();
  QImage opaque(field.constBits(), field.width(), field.height(), field.bytesPerLine(), QImage::Format_RGB32);
  opaque.setDevicePixelRatio(dpr);
  // One changed box at a time: within a single box Qt copies rows straight,
  // while a many-box clip sends every row through its general span filler
  // and its thread pool. At 1x the copy of a box is the box and needs no
  // clip (setting one costs more than the copy of a small box).
  for (const QRect& box : e->region()) {
    if (straight) {
      p.drawImage(box.topLeft(), opaque, box);
    } else {
      p.setClipRect(box);
      p.drawImage(QRectF(0, 0, width(), height()), opaque);
    }
  }
  if (report_) report_->Painted(large_.Scale() == scale);
}

// The frame is painted at once rather than on a posted update: that would
// wake the event loop a second time each frame for nothing.
void PlayField::ShowFrame() {
  TakeUpScale();
  if (large_.Frames() == shownFrames_) return;
  const bool skipped = large_.Frames() != shownFrames_ + 1;
  shownFrames_ = large_.Frames();
  // A frame missed in between may have changed anything.
  if (skipped) {
    repaint();
    return;
  }
  // At 1x the damage comes a row at a time; joined into fewer boxes it costs
  // Qt and the display less. Larger, its boxes are whole calls' reach
  // already, and joining them would only copy more pixels.
  std::vector<QRect> boxes = large_.Damage();
  if (large_.Scale() == 1) boxes = FewerBoxes(std::move(boxes));
  // Play field pixels to this widget's: a box's edges rounded outwards.
  QRegion changed;
  for (const QRect& box : boxes) {
    const QPoint from(static_cast<int>(std::floor(box.left() * zoom)), static_cast<int>(std::floor(box.top() * zoom)));
    const QPoint to(static_cast<int>(std::ceil((box.right() + 1) * zoom)),
                    static_cast<int>(std::ceil((box.bottom() + 1) * zoom)));
    changed += QRect(from, to - QPoint(1, 1));
  }
  if (!changed.isEmpty()) repaint(changed);
}

WindowView::WindowView(GameHost& host, WindowId id) : host_(host), id_(id) {
  const Window& w = host_.game().ui[id_];
  const WindowStyle style = StyleOf(id_);
  Qt::WindowFlags flags = Qt::Window;
  if (style.frameless) flags |= Qt::FramelessWindowHint;
  setWindowFlags(flags);
  setWindowTitle(QString::fromStdString(w.caption.empty() ? "TIDEWAKE" : w.caption));
  QPalette p = palette();
  p.setColor(QPalette::Window, style.background);
  setPalette(p);
  setAutoFillBackground(true);
  setMouseTracking(true);
  setObjectName(QString::fromStdString(w.name));
  // Tests and window managers tell the windows apart by their role.
  setWindowRole(QString::fromStdString(w.name));
  stage_ = new QWidget(this);
  stage_->setMouseTracking(true);
  zoom_ = host_.Zoom();
  Build();
}

QWidget* WindowView::Parent(const std::string& control) {
  // The words over the play field live inside it.
  if (id_ == WindowId::Form1 && (control == "wd1" || control == "wd2" || control == "Label8"))
    return widgets_.at("bbuffer");
  return stage_;
}

void WindowView::Build() {
  Game& game = host_.game();
  const Window& w = game.ui[id_];
  const WindowStyle style = StyleOf(id_);
  // The play field first, so the labels over it can be its children.
  std::vector<std::string> names;
  for (const auto& [name, c] : w.controls) names.push_back(name);
  std::stable_sort(names.begin(), names.end(), [&w](const std::string& a, const std::string& b) {
    return StackRank(w.Find(a)->kind) < StackRank(w.Find(b)->kind);
  });
  std::stable_partition(names.begin(), names.end(), [](const std::string& n) { return n == "bbuffer"; });

  for (const std::string& name : names) {
    const Control& c = *w.Find(name);
    QWidget* parent = Parent(name);
    QWidget* widget = nullptr;
    const WindowId id = id_;
    GameHost* host = &host_;
    switch (c.kind) {
      case Kind::Button: {
        auto* b = new QPushButton(parent);
        b->setFont(style.buttonFont);
        if (id_ == WindowId::Form2) b->setStyleSheet("background-color: rgb(255,192,128); font-weight: bold;");
        // Buttons are for the mouse: the keyboard belongs to the game.
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QPushButton::clicked, [host, id, name] { host->Click(id, name); });
        widget = b;
        break;
      }
      case Kind::Check: {
        auto* box = new GameCheckBox(parent);
        box->setFont(GameFont(9.75, true));
        box->setFocusPolicy(Qt::NoFocus);
        SetColours(box, kYellow, nullptr);
        QObject::connect(box, &QCheckBox::clicked, [host, id, name](bool on) { host->Check(id, name, on); });
        widget = box;
        break;
      }
      case Kind::List: {
        auto* list = new QListWidget(parent);
        list->setFont(GameFont(8.25, false));
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setFocusPolicy(Qt::NoFocus);
        widget = list;
        break;
      }
      case Kind::Picture: {
        if (name == "bbuffer") {
          widget = new PlayField(parent, host_.surfaces().bbuffer, host_.large());
          break;
        }
        auto* pic = new PictureBox(parent);
        pic->setMouseTracking(true);
        pic->onClick = [host, id, name] { host->Click(id, name); };
        pic->onHover = [host, id, name] { host->Hover(id, name); };
        // The title picture holds the keyboard focus, so no key reaches a button.
        if (id_ == WindowId::splash) pic->setFocusPolicy(Qt::ClickFocus);
        widget = pic;
        break;
      }
      case Kind::Shape: {
        widget = new QWidget(parent);
        widget->setStyleSheet("background-color: rgba(40, 40, 60, 170);");
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        break;
      }
      case Kind::Label: {
        QLabel* label = nullptr;
        if (id_ == WindowId::Form1 && name == "Label8") {
          label = new OutlinedLabel(parent);
        } else if (id_ == WindowId::splash || id_ == WindowId::Form3 || id_ == WindowId::msgbox) {
          // The ending, the item on offer and the message: set as blocks of text.
          auto* block = new TextBlock(parent);
          if (id_ == WindowId::Form3 && name == "Label2") {
            block->align = TextBlock::Align::Left;
            block->middle = false;
            block->marginX = 12;
            block->marginY = 10;
            block->spacing = 1.15;
          } else if (id_ == WindowId::splash) {
            block->marginX = 14;
            block->marginY = 4;
            block->spacing = 1.15;
          } else if (id_ == WindowId::msgbox) {
            block->align = TextBlock::Align::CentreWhenShort;
            block->marginX = 0;
            block->marginY = 0;
          }
          label = block;
        } else {
          label = new QLabel(parent);
        }
        label->setWordWrap(id_ != WindowId::Form1);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        const QColor black(0, 0, 0);
        if (id_ == WindowId::Form1 && (name == "wd1" || name == "wd2")) {
          label->setFont(GameFont(48, true));
          SetColours(label, name == "wd2" ? kYellow : black, nullptr);
        } else if (id_ == WindowId::Form1 && name == "Label8") {
          label->setFont(GameFont(12, true));
          SetColours(label, kYellow, nullptr);
          static_cast<OutlinedLabel*>(label)->outline = kOutline;
        } else if (id_ == WindowId::Form1) {
          // On the window's own navy, without a box of their own: a label
          // touching a list or a track never hides that one's frame.
          label->setFont(GameFont(12, true));
          SetColours(label, kLightYellow, nullptr);
        } else if (id_ == WindowId::splash || id_ == WindowId::Form3) {
          label->setFont(GameFont(12, false));
          SetColours(label, kYellow, &black);
        } else if (id_ == WindowId::opts) {
          label->setFont(GameFont(14.25, true));
          SetColours(label, kYellow, nullptr);
        } else if (id_ == WindowId::msgbox) {
          label->setFont(GameFont(11.25, true));
          SetColours(label, kYellow, nullptr);
        } else if (id_ == WindowId::Form2) {
          label->setFont(GameFont(9.75, false));
          SetColours(label, black, nullptr);
        } else {
          label->setFont(GameFont(9.75, true));
          SetColours(label, kYellow, nullptr);
        }
        widget = label;
        break;
      }
    }
    widget->setObjectName(QString::fromStdString(name));  // found by name (the pad's focus ring)
    fonts_[widget] = widget->font();
    widgets_[name] = widget;
  }
  // Labels over the play field stay on top of it; the disabled shapes over their tracks.
  for (auto& [name, widget] : widgets_)
    if (name.rfind("disabled", 0) == 0 || name == "wd1" || name == "wd2" || name == "Label8") widget->raise();
  if (id_ == WindowId::Form1) widgets_["wd2"]->raise();
  Relayout();
  Sync();
}

QRect WindowView::ToScreen(int x, int y, int w, int h) const {
  // Screen pixel p shows layout pixel floor(p / zoom); a control's edges are
  // rounded up alike, so neighbours meet without a gap or an overlap.
  const double z = Zoom();
  auto edge = [z](int v) { return static_cast<int>(std::ceil(v * z)); };
  return QRect(QPoint(edge(x), edge(y)), QPoint(edge(x + w) - 1, edge(y + h) - 1));
}

void WindowView::Relayout() {
  const Window& w = host_.game().ui[id_];
  const double z = Zoom();
  const QRect field = id_ == WindowId::Form1 ? ToScreen(8, 8, 640, 512) : QRect();
  for (auto& [name, widget] : widgets_) {
    const Control& c = *w.Find(name);
    QRect r = ToScreen(c.x, c.y, c.w, c.h);
    if (widget->parentWidget() != stage_) r.translate(-field.topLeft());
    widget->setGeometry(r);
    if (auto it = fonts_.find(widget); it != fonts_.end() && it->second.pixelSize() > 0) {
      QFont f = it->second;
      f.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pixelSize() * z))));
      widget->setFont(f);
    }
    if (auto* box = dynamic_cast<GameCheckBox*>(widget)) box->zoom = z;
    if (auto* block = dynamic_cast<TextBlock*>(widget)) block->zoom = z;
    if (auto* list = dynamic_cast<QListWidget*>(widget)) {
      // The list's frame grows with the window, as every other line does.
      const int line = std::max(1, static_cast<int>(std::nearbyint(z)));
      list->setStyleSheet(QString("QListWidget { background-color: rgb(0,0,96); color: rgb(255,255,128);"
                                  " border: %1px solid rgb(128,128,255); }")
                              .arg(line));
    }
    if (auto* label = dynamic_cast<OutlinedLabel*>(widget)) label->outlineWidth = 4 * z;
    if (auto* play = dynamic_cast<PlayField*>(widget)) play->zoom = z;
  }
  shownPicture_.clear();  // drawn again at the new size by the next Sync
  shown_.clear();
  const QRect stage = ToScreen(0, 0, w.width, w.height);
  stage_->resize(stage.size());
  if (Filled()) {
    CentreStage();
  } else {
    stage_->move(0, 0);
    setFixedSize(stage.size());
  }
  update();
}

void WindowView::SetZoom(double zoom) {
  if (zoom == zoom_) return;
  const QPoint centre = pos() + QPoint(width() / 2, height() / 2);
  zoom_ = zoom;
  if (Filled()) return;
  Relayout();
  Sync();
  if (!isVisible()) return;
  // The window grows or shrinks about its centre, staying on the screen.
  QPoint to = centre - QPoint(width() / 2, height() / 2);
  if (const QScreen* s = screen()) {
    const QRect free = s->availableGeometry();
    to.setX(std::max(free.left(), std::min(to.x(), free.right() + 1 - width())));
    to.setY(std::max(free.top(), std::min(to.y(), free.bottom() + 1 - height())));
  }
  move(to);
}

FullScreenShell::FullScreenShell(WindowView& view) : view_(view) {
  setWindowTitle(view.windowTitle());
  setWindowRole(view.windowRole());
  setObjectName(view.objectName());
  setPalette(view.palette());
  setAutoFillBackground(true);
  setMouseTracking(true);
}

void FullScreenShell::closeEvent(QCloseEvent* e) { view_.closeEvent(e); }

void FullScreenShell::mouseMoveEvent(QMouseEvent* e) { view_.mouseMoveEvent(e); }

void FullScreenShell::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (view_.fullScreen_) view_.CentreStage();
}

FullScreenShell& WindowView::Shell() {
  if (!shell_) shell_ = std::make_unique<FullScreenShell>(*this);
  return *shell_;
}

QWidget* WindowView::Top() { return fullScreen_ ? static_cast<QWidget*>(&Shell()) : this; }

void WindowView::CentreStage() {
  const QWidget* top = Top();
  stage_->move((top->width() - stage_->width()) / 2, (top->height() - stage_->height()) / 2);
}

void WindowView::PrepareFullScreen() {
  // The buffer is the X11 backing store's; elsewhere the display sizes it.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  FullScreenShell& shell = Shell();
  if (!s || shell.isVisible()) return;
  shell.setGeometry(s->geometry());
  shell.winId();
  QBackingStore* store = shell.backingStore();
  if (!store) return;
  // Every page of it written once now, while nothing waits on it.
  const QRect all(QPoint(0, 0), s->geometry().size());
  store->resize(all.size());
  store->beginPaint(all);
  if (QPaintDevice* device = store->paintDevice()) {
    QPainter p(device);
    p.fillRect(all, palette().color(QPalette::Window));
  }
  store->endPaint();
}

void WindowView::ShowOnScreen() {
  if (!fullScreen_) {
    show();
    return;
  }
  FullScreenShell& shell = Shell();
  shell.showFullScreen();
  // Without a window manager nobody else makes it cover the screen.
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (s && shell.geometry() != s->geometry()) shell.setGeometry(s->geometry());
}

void WindowView::SetFullScreen(bool on) {
  if (on == fullScreen_) return;
  const bool shown = Top()->isVisible();
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (on) {
    const Window& w = host_.game().ui[id_];
    fullZoom_ = host_.FullScreenZoom(s->geometry().size(), QSize(w.width, w.height));
    windowedAt_ = pos();
    FullScreenShell& shell = Shell();
    if (shell.geometry() != s->geometry()) shell.setGeometry(s->geometry());
    fullScreen_ = true;
    stage_->setParent(&shell);
  } else {
    fullScreen_ = false;
    stage_->setParent(this);
    move(windowedAt_);
  }
  stage_->show();
  Relayout();
  // Shows whichever window now carries the game window before the other
  // goes, so the screen never shows neither.
  Sync();
  if (!shown) return;
  if (on) {
    hide();
  } else {
    shell_->hide();
  }
}

void WindowView::ShowPicture(const std::string& name, QLabel* box, const std::string& picture) {
  if (shownPicture_[name] == picture) return;
  shownPicture_[name] = picture;
  const double dpr = devicePixelRatioF();
  const double scale = Zoom() * dpr;
  if (scale == 1) {
    const auto it = host_.surfaces().pictures.find(picture);
    if (it != host_.surfaces().pictures.end()) box->setPixmap(QPixmap::fromImage(it->second.img));
    return;
  }
  QPixmap pixmap = QPixmap::fromImage(host_.Picture(picture, scale));
  if (pixmap.isNull()) return;
  pixmap.setDevicePixelRatio(dpr);
  box->setPixmap(pixmap);
}

void WindowView::Sync() {
  Game& game = host_.game();
  const Window& w = game.ui[id_];
  // A window hidden in the model and on screen shows nothing to bring in
  // line; it is brought in line in full on the way to being shown.
  QWidget* top = Top();
  if (!w.visible && !top->isVisible()) return;
  for (auto& [name, widget] : widgets_) {
    const Control& c = *w.Find(name);
    // A control below the window's shown height is cut off: it takes no clicks.
    const bool visible = c.visible && c.y < w.height;
    if (widget->isVisibleTo(widget->parentWidget()) != visible) widget->setVisible(visible);
    if (widget->isEnabled() != c.enabled) widget->setEnabled(c.enabled);
    if (c.kind == Kind::Check) {
      // A click ticks the box on screen before the game has its say.
      auto* box = static_cast<QCheckBox*>(widget);
      if (box->isChecked() != (c.checked != 0)) box->setChecked(c.checked != 0);
    }
    // Words, lines and pictures change seldom: only a change is shown.
    Shown& shown = shown_[widget];
    if (shown.valid && shown.caption == c.caption && shown.lines == c.lines && shown.picture == c.picture &&
        shown.border == c.border)
      continue;
    shown = {c.caption, c.lines, c.picture, c.border, true};
    const QString caption = QString::fromStdString(c.caption);
    switch (c.kind) {
      case Kind::Button: {
        auto* b = static_cast<QPushButton*>(widget);
        if (b->text() != caption) b->setText(caption);
        break;
      }
      case Kind::Check: {
        auto* box = static_cast<QCheckBox*>(widget);
        if (box->text() != caption) box->setText(caption);
        break;
      }
      case Kind::List: {
        auto* list = static_cast<QListWidget*>(widget);
        QStringList lines;
        for (const auto& l : c.lines) lines << QString::fromStdString(l);
        QStringList onScreen;
        for (int i = 0; i < list->count(); ++i) onScreen << list->item(i)->text();
        if (onScreen != lines) {
          list->clear();
          list->addItems(lines);
        }
        break;
      }
      case Kind::Picture: {
        if (name == "bbuffer") break;  // the play field is drawn every frame
        auto* pic = static_cast<PictureBox*>(widget);
        ShowPicture(name, pic, c.picture);
        const int line = std::max(1, static_cast<int>(std::lround(Zoom())));
        const QString border = c.border ? QString("border: %1px solid white;").arg(line) : "border: none;";
        if (pic->styleSheet() != border) pic->setStyleSheet(border);
        break;
      }
      case Kind::Label: {
        auto* label = static_cast<QLabel*>(widget);
        if (label->text() != caption) label->setText(caption);
        break;
      }
      case Kind::Shape: break;
    }
  }
  if (id_ == WindowId::Form1) static_cast<PlayField*>(widgets_["bbuffer"])->ShowFrame();
  if (id_ == WindowId::msgbox) {
    const QString title = QString::fromStdString(w.caption.empty() ? "TIDEWAKE" : w.caption);
    if (windowTitle() != title) setWindowTitle(title);
    // An error shows its sign at the left, the words beside it.
    const Control& text = *w.Find("text");
    const int indent = w.caption == "Error" ? kSignWidth + 12 : 0;
    widgets_["text"]->setGeometry(ToScreen(text.x + indent, text.y, text.w - indent, text.h));
    update();
  }
  if (stage_->height() != ToScreen(0, 0, w.width, w.height).height()) Relayout();
  if (w.visible && !top->isVisible()) {
    const auto& order = game.ui.Order();
    const auto at = std::find(order.begin(), order.end(), id_);
    WindowView* behind = at != order.end() && at + 1 != order.end() ? host_.View(*(at + 1)) : nullptr;
    KeepOver(behind);
    // The game refuses what reaches a window behind a modal one itself. On
    // Wayland Qt's own modality would only drop the keys of a window the
    // compositor focused behind the dialog (no protocol tells the compositor
    // of it), F11 and Escape included: there the keys reach the host, which
    // gives them to the window in front.
    const bool qtModal = w.modal && !host_.Wayland();
    setWindowModality(qtModal ? Qt::ApplicationModal : Qt::NonModal);
    Place(behind);
    ShowOnScreen();
  } else if (!w.visible && top->isVisible()) {
    top->hide();
  }
}

void WindowView::Place(WindowView* behind) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || fullScreen_) return;
  const QRect free = screen->availableGeometry();
  auto onScreen = [&free, this](QPoint at) {
    at.setX(std::max(free.left(), std::min(at.x(), free.left() + free.width() - width())));
    at.setY(std::max(free.top(), std::min(at.y(), free.top() + free.height() - height())));
    return at;
  };
  if (id_ == WindowId::msgbox && behind) {
    // Over the window it answers; over the item on offer it stands on the
    // description, leaving the cost and the player's money in sight. Placed
    // by its own pixels, so a window manager's frame does not push it down.
    const QRect over = behind->Top()->geometry();
    QPoint at(over.left() + (over.width() - width()) / 2, over.top() + (over.height() - height()) / 2);
    if (behind->id_ == WindowId::Form3) at.setY(over.top() + behind->ToScreen(0, 0, 1, kOverDescription).height());
    setGeometry(QRect(onScreen(at), size()));
    return;
  }
  if (!centred_) {
    centred_ = true;
    move(onScreen(QPoint(free.left() + (free.width() - width()) / 2, free.top() + (free.height() - height()) / 2)));
    return;
  }
  // Grown since it was last shown (the zoom changed meanwhile): still whole on the screen.
  move(onScreen(pos()));
}

void WindowView::KeepOver(WindowView* behind) {
  // A window shown over another is its dialog: the window manager keeps it
  // above that window, also when that window is in full screen, and places
  // it there. Alone (the title screen at start), it is a window of its own.
  QWidget* top = Top();
  const Qt::WindowFlags type = behind ? Qt::Dialog : Qt::Window;
  if ((top->windowFlags() & Qt::WindowType_Mask) != type)
    top->setWindowFlags((top->windowFlags() & ~Qt::WindowType_Mask) | type);
  FollowBehind(behind);
  // Changes of flags make a new handle: each is followed once.
  if (!fullScreen_ && windowHandle() && followed_ != windowHandle()) {
    followed_ = windowHandle();
    QObject::connect(followed_, &QWindow::windowStateChanged, this, [this] {
      FollowWindowState(windowHandle() ? windowHandle()->windowStates() : Qt::WindowNoState);
    });
  }
}

void WindowView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (fullScreen_) return;  // the stage is in the full-screen window
  if (maximised_ && leavingMaximised_) {
    // The compositor's answer: the window's own size again.
    LeaveMaximised();
  } else if (maximised_) {
    // Maximised, the window has the size the compositor gave it.
    const Window& w = host_.game().ui[id_];
    const double fit = GameHost::FullScreenZoom(size(), QSize(w.width, w.height));
    if (fit != fullZoom_) {
      fullZoom_ = fit;
      Relayout();
      Sync();
    }
  }
  if (maximised_) CentreStage();
}

void WindowView::FollowWindowState(Qt::WindowStates states) {
  if (fullScreen_) return;
  const bool maximised = (states & Qt::WindowMaximized) && !(states & Qt::WindowFullScreen);
  leavingMaximised_ = maximised_ && !maximised;
  if (leavingMaximised_) {
    // The window keeps the size it has until the compositor gives it back
    // its own (it would not match the compositor's state meanwhile); in
    // case no new size ever comes, it takes its own after a moment.
    QTimer::singleShot(1000, this, [this] {
      if (leavingMaximised_) LeaveMaximised();
    });
    return;
  }
  if (maximised == maximised_) return;
  maximised_ = maximised;
  if (maximised) {
    // The size limits go at once, before the compositor answers with the
    // maximised size: a window that kept its fixed size would not match it,
    // and a strict compositor ends the connection for that. The layout
    // follows when the new size comes (resizeEvent).
    fullZoom_ = zoom_;
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
}

void WindowView::LeaveMaximised() {
  leavingMaximised_ = false;
  maximised_ = false;
  Relayout();
  Sync();
}

void WindowView::FollowBehind(WindowView* behind) {
  QWidget* top = Top();
  top->winId();
  QWindow* parent = nullptr;
  if (behind) {
    behind->Top()->winId();
    parent = behind->Top()->windowHandle();
  }
  if (top->windowHandle()->transientParent() != parent) top->windowHandle()->setTransientParent(parent);
}

bool WindowView::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && id_ == WindowId::splash) {
    if (QWidget* picture = widgets_["Picture1"]) picture->setFocus(Qt::ActiveWindowFocusReason);
  }
  return QWidget::event(e);
}

void WindowView::closeEvent(QCloseEvent* e) {
  // The window stays until the game hides it; the game decides what a close
  // means (the program ends, or the dialog takes its way out).
  e->ignore();
  host_.CloseWindow(id_);
}

void WindowView::mouseMoveEvent(QMouseEvent*) { host_.Hover(id_, ""); }

void WindowView::paintEvent(QPaintEvent* e) {
  QWidget::paintEvent(e);
  QPainter p(this);
  // Drawn in layout pixels, scaled to the screen's.
  const double z = Zoom();
  const double scale = z * devicePixelRatioF();
  p.translate(stage_->pos());
  p.scale(z, z);
  const Window& model = host_.game().ui[id_];
  if (id_ == WindowId::Form2) {
    const auto it = host_.surfaces().pictures.find("shop");
    if (scale == 1) {
      if (it != host_.surfaces().pictures.end()) p.drawImage(0, 0, it->second.img);
    } else if (it != host_.surfaces().pictures.end()) {
      p.drawImage(QRectF(0, 0, it->second.Width(), it->second.Height()), host_.Picture("shop", scale));
    }
  } else if (id_ == WindowId::opts) {
    // A bevelled frame: light along the top and right, navy along the left and bottom.
    const int w = model.width, h = model.height, b = 9;
    p.fillRect(0, 0, w, b, QColor(128, 128, 255));
    p.fillRect(w - b, 0, b, h, QColor(128, 128, 255));
    p.fillRect(0, 0, b, h, kNavy);
    p.fillRect(0, h - b, w, b, kNavy);
  } else if (id_ == WindowId::msgbox) {
    PaintMessageBox(p);
  }
}

void WindowView::PaintMessageBox(QPainter& p) {
  const Window& model = host_.game().ui[id_];
  const double z = Zoom();
  const int w = model.width, h = model.height;
  // A navy band with the title, under it the message on dark blue, and a
  // light frame round the whole, as the options have.
  p.fillRect(0, 0, w, kTitleBand, kNavy);
  p.fillRect(0, kTitleBand, w, 2, kFrame);
  p.fillRect(0, 0, w, 3, kFrame);
  p.fillRect(0, h - 3, w, 3, kFrame);
  p.fillRect(0, 0, 3, h, kFrame);
  p.fillRect(w - 3, 0, 3, h, kFrame);
  // The title in screen pixels, in a font of the screen's size.
  p.save();
  p.resetTransform();
  p.translate(stage_->pos());
  QFont title = GameFont(12, true);
  title.setPixelSize(std::max(1, static_cast<int>(std::lround(title.pixelSize() * z))));
  p.setFont(title);
  p.setPen(kYellow);
  const QRect band = ToScreen(8, 3, w - 16, kTitleBand - 3);
  const QString caption = QString::fromStdString(model.caption.empty() ? "TIDEWAKE" : model.caption);
  p.drawText(band, Qt::AlignCenter, QFontMetrics(title).elidedText(caption, Qt::ElideRight, band.width()));
  p.restore();
  if (model.caption == "Error") {
    const Control& text = *model.Find("text");
    const QRectF sign(text.x, text.y + (text.h - kSignHeight) / 2.0, kSignWidth, kSignHeight);
    const double scale = z * devicePixelRatioF();
    if (scale == 1) {
      const auto it = host_.surfaces().pictures.find("warning");
      if (it != host_.surfaces().pictures.end()) p.drawImage(sign, it->second.img);
    } else {
      p.drawImage(sign, host_.Picture("warning", scale));
    }
  }
}

}  // namespace tw
