#include "app/Dialogs.h"

#include "app/Application.h"
#include "domain/b_Barco.h"
#include "foundation/Funciones.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTreeWidget>
#include <QWindow>

namespace app {

TDialog::TDialog(QWidget* parent) : QDialog(parent) {}

int TDialog::ShowModal() {
    modalResult_ = mrNone;
    exec();
    return modalResult_ == mrNone ? mrCancel : modalResult_;
}

void TDialog::done(int result) {
    // A plain close (result 0) is a cancel; any other result is kept as given.
    modalResult_ = result == mrNone ? mrCancel : result;
    QDialog::done(modalResult_);
}

void TDialog::reject() { done(mrCancel); }

namespace {
const char* const kWantedSize = "navelosWantedSize";
const char* const kSelectorCharacters = "navelosSelectorCharacters";
const char* const kFrameWatch = "navelosFrameWatch";
const char* const kOpeningSize = "navelosOpeningSize";

// The frame the window system draws round a window that is shown and framed; none before (the
// margins a window reports before the window manager frames it mean nothing).
QMargins FrameOf(const QWindow* window) {
    if (window == nullptr || !window->isVisible() || !window->isExposed()) return {};
    const QMargins m = window->frameMargins();
    if (m.top() <= 0 || m.left() < 0 || m.right() < 0 || m.bottom() < 0) return {};
    return m;
}

QMargins Larger(const QMargins& a, const QMargins& b) {
    return {std::max(a.left(), b.left()), std::max(a.top(), b.top()), std::max(a.right(), b.right()),
            std::max(a.bottom(), b.bottom())};
}

// The frame round the last dialog the window manager framed.
QMargins& LastDialogFrame() {
    static QMargins frame;
    return frame;
}

// The frame the dialog gets: its own once the window manager has framed it; before, the largest
// round the windows shown in their normal state and round the last dialog framed (a maximized
// window is drawn without side or bottom borders, so it tells nothing of them); else the usual
// title bar and borders.
QMargins DialogFrame(const QDialog* dialog) {
    if (const QMargins own = FrameOf(dialog->windowHandle()); !own.isNull()) return own;
    QMargins frame = LastDialogFrame();
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        const Qt::WindowStates notNormal = Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;
        if ((window->windowStates() & notNormal) != 0) continue;
        frame = Larger(frame, FrameOf(window));
    }
    if (frame.top() <= 0) frame = QMargins(10, 40, 10, 10);
    return frame;
}

// The room the screen leaves for the client area of a window with that frame: its available area
// less the frame.
QSize ClientRoom(const QScreen* screen, const QMargins& frame) {
    if (screen == nullptr) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    return screen->availableGeometry().size().shrunkBy(frame).expandedTo(QSize(0, 0));
}

// The layouts learn their controls' new minimum sizes now, not at the next layout pass: the
// innermost first (those of panels, then the dialog's own with its nested ones).
void Relayout(QDialog* dialog) {
    const QList<QWidget*> children = dialog->findChildren<QWidget*>();
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        if (QLayout* layout = (*child)->layout()) layout->activate();
    }
    if (QLayout* layout = dialog->layout()) layout->activate();
}

void LetListsScrollSideways(QDialog* dialog) {
    for (QTreeWidget* list : dialog->findChildren<QTreeWidget*>()) list->setMinimumWidth(0);
    Relayout(dialog);
}

// Where even so the dialog's controls need more width than the room has, the wide selectors (a
// vessel name's, 20 characters or more) may give up to half their width; the layout takes from
// them only what it lacks.
void LetWideSelectorsNarrow(QDialog* dialog, int roomWidth) {
    if (dialog->minimumSizeHint().width() <= roomWidth) return;
    for (QComboBox* combo : dialog->findChildren<QComboBox*>()) {
        const int characters = combo->property(kSelectorCharacters).toInt();
        if (characters < 20) continue;
        combo->setMinimumWidth(combo->sizeHint().width() - combo->fontMetrics().averageCharWidth() * characters / 2);
    }
    Relayout(dialog);
}

// Whether the dialog's size had to change. Its size never takes more than the room, whatever its
// controls' least sizes: they are squeezed (the lists scroll) rather than the frame pushed off the
// screen.
bool FitToScreen(QDialog* dialog, const QScreen* screen, const QMargins& frame) {
    const QSize room = ClientRoom(screen, frame);
    const QVariant wanted = dialog->property(kWantedSize);
    if (wanted.isValid()) {
        LetWideSelectorsNarrow(dialog, room.width());
        const QSize size = wanted.toSize().expandedTo(dialog->minimumSizeHint()).boundedTo(room);
        if (size == dialog->size() && dialog->minimumSize() == dialog->maximumSize()) return false;
        dialog->setFixedSize(size);
        return true;
    }
    // A resizable dialog opens no larger than the room either; it can be made larger by hand. The
    // size it would have opened at is kept until the window manager has framed it: a frame smaller
    // than assumed gives back what was taken for it.
    const QVariant opening = dialog->property(kOpeningSize);
    const QSize natural = opening.isValid() ? opening.toSize() : dialog->size();
    QSize size = natural;
    if (natural.width() > room.width() || natural.height() > room.height()) {
        dialog->setProperty(kOpeningSize, natural);
        LetListsScrollSideways(dialog);
        LetWideSelectorsNarrow(dialog, room.width());
        const QSize least = dialog->minimumSizeHint();
        if (least.width() > room.width() || least.height() > room.height()) {
            dialog->setMinimumSize(least.boundedTo(room));
        }
        size = natural.expandedTo(least).boundedTo(room);
    }
    if (size == dialog->size()) return false;
    dialog->resize(size);
    return true;
}

// Centres the dialog's frame over its parent window (else over the screen's available area), all
// of it on that area.
void PlaceOnScreen(QDialog* dialog, const QScreen* screen, const QMargins& frame) {
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QWidget* parent = dialog->parentWidget() != nullptr ? dialog->parentWidget()->window() : nullptr;
    const QPoint centre = parent != nullptr && parent->isVisible() ? parent->frameGeometry().center() : area.center();
    QRect placed(QPoint(0, 0), dialog->size().grownBy(frame));
    placed.moveCenter(centre);
    placed.moveLeft(std::max(area.left(), std::min(placed.left(), area.right() + 1 - placed.width())));
    placed.moveTop(std::max(area.top(), std::min(placed.top(), area.bottom() + 1 - placed.height())));
    // The client area's place, from the frame measured: the widget's own idea of its frame may
    // still be the one it had before the window manager framed it.
    dialog->setGeometry(QRect(placed.topLeft() + QPoint(frame.left(), frame.top()), dialog->size()));
    dialog->setAttribute(Qt::WA_Moved, false);  // not a position the user chose
}

// Waits for the window manager to frame the dialog once it is shown; then fits the dialog again
// with the frame it really has, where that differs from the one assumed, and brings its frame
// whole onto the screen (centred again if its size changed).
class FrameWatch : public QObject {
public:
    explicit FrameWatch(QDialog* dialog) : QObject(dialog), dialog_(dialog) { setObjectName(kFrameWatch); }

    static FrameWatch* Of(QDialog* dialog) {
        auto* watch = dynamic_cast<FrameWatch*>(dialog->findChild<QObject*>(kFrameWatch, Qt::FindDirectChildrenOnly));
        return watch != nullptr ? watch : new FrameWatch(dialog);
    }

    void Arm() {
        armed_ = true;
        if (QWindow* window = dialog_->windowHandle()) window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (armed_ && event->type() == QEvent::Expose && watched == dialog_->windowHandle()) {
            QMetaObject::invokeMethod(this, [this] { Check(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Check() {
        if (!armed_) return;
        const QMargins frame = FrameOf(dialog_->windowHandle());
        if (frame.isNull()) return;  // not framed yet: the next exposure tells
        armed_ = false;
        LastDialogFrame() = frame;
        const QScreen* screen = dialog_->screen();
        if (screen == nullptr) return;
        const bool resized = FitToScreen(dialog_, screen, frame);
        dialog_->setProperty(kOpeningSize, QVariant());
        const QRect framed(dialog_->geometry().topLeft() - QPoint(frame.left(), frame.top()),
                           dialog_->size().grownBy(frame));
        if (resized || !screen->availableGeometry().contains(framed)) PlaceOnScreen(dialog_, screen, frame);
    }

    QDialog* dialog_;
    bool armed_ = false;
};
}  // namespace

void TDialog::showEvent(QShowEvent* event) {
    // Placed first (centred, its corner on the screen it opens on), then fitted to that screen
    // and placed again at its new size; fitted again once the window manager has framed it.
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    const QScreen* screen = QGuiApplication::screenAt(geometry().topLeft());
    if (FitToScreen(this, screen != nullptr ? screen : this->screen(), DialogFrame(this))) {
        adjustPosition(parentWidget());
        setAttribute(Qt::WA_Moved, false);  // not a position the user chose
    }
    FrameWatch::Of(this)->Arm();
}

void SetFixedDialogSize(QDialog* dialog, QSize least) {
    const QSize wanted = dialog->sizeHint().expandedTo(least);
    // The lists ask for every column (ShowEveryColumn) only as far as the screen allows.
    LetListsScrollSideways(dialog);
    dialog->setProperty(kWantedSize, wanted);
    FitToScreen(dialog, dialog->screen(), DialogFrame(dialog));
}

void TDialog::BindOkButton(QAbstractButton* button, std::function<void()> handler) {
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        push->setDefault(true);
        push->setAutoDefault(true);
    }
    ConnectOkResult(button, std::move(handler));
}

namespace {
// Set on a push button that Enter never presses, not even while it has the focus.
const char* const kIgnoresEnter = "navelosIgnoresEnter";
}  // namespace

void TDialog::BindPlainOkButton(QAbstractButton* button, std::function<void()> handler) {
    // Never made the default, not even for a moment: the dialog would keep it as the button to
    // restore whenever another button loses the focus.
    if (auto* push = qobject_cast<QPushButton*>(button)) push->setAutoDefault(false);
    IgnoreEnter(button);
    ConnectOkResult(button, std::move(handler));
}

void TDialog::IgnoreEnter(QAbstractButton* button) {
    // A button that is default, or made default while it has the focus, answers Enter itself.
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        push->setDefault(false);
        push->setAutoDefault(false);
    }
    button->setProperty(kIgnoresEnter, true);
}

void TDialog::ConnectOkResult(QAbstractButton* button, std::function<void()> handler) {
    connect(button, &QAbstractButton::clicked, this, [this, handler = std::move(handler)] {
        modalResult_ = mrOk;
        if (handler) {
            try {
                handler();
            } catch (...) {
                modalResult_ = mrNone;
                ShowException(std::current_exception());
            }
        }
        if (modalResult_ != mrNone) done(modalResult_);
    });
}

void TDialog::BindCancelButton(QAbstractButton* button) {
    if (auto* push = qobject_cast<QPushButton*>(button)) push->setAutoDefault(false);
    connect(button, &QAbstractButton::clicked, this, [this] { done(mrCancel); });
}

void TDialog::Refuse(const std::string& message, QWidget* control) {
    foundation::ShowError(message);
    modalResult_ = mrNone;
    if (control != nullptr) control->setFocus(Qt::OtherFocusReason);
}

void TDialog::keyPressEvent(QKeyEvent* event) {
    // The keys the dialog itself answers with its default button: Return or Enter without
    // modifiers, the keypad's Enter with any.
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       (event->modifiers() == Qt::NoModifier ||
                        (event->modifiers().testFlag(Qt::KeypadModifier) && event->key() == Qt::Key_Enter));
    // A push button that is neither the default nor made default by the focus (the cancel-kind
    // button and every button whose auto-default is off) leaves Enter to the dialog, which would
    // press its default button instead: here it presses the focused one.
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (!enter || button == nullptr) {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    if (button->isEnabled() && button->isVisible() && !button->property(kIgnoresEnter).toBool()) button->click();
}

void FillCombo(QComboBox* combo, const platform::ComboItems& items) {
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const auto& item : items.items) {
        combo->addItem(QString::fromStdString(item.text), QVariant::fromValue<qlonglong>(item.key));
    }
    const int index = items.itemIndex;
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void FillComboTexts(QComboBox* combo, const std::vector<std::string>& texts) {
    platform::ComboItems items;
    for (const auto& text : texts) items.Add(text, 0);
    FillCombo(combo, items);
}

std::int64_t ComboKey(const QComboBox* combo) {
    const int index = combo->currentIndex();
    if (index < 0) return 0;
    return combo->itemData(index, KeyRole).toLongLong();
}

std::string ComboText(const QComboBox* combo) {
    const int index = combo->currentIndex();
    if (index < 0) return {};
    return combo->itemText(index).toStdString();
}

bool SelectComboText(QComboBox* combo, const std::string& text) {
    const int found = combo->findText(QString::fromStdString(text), Qt::MatchFixedString);
    combo->setCurrentIndex(found);
    return found >= 0;
}

int ScaledWidth(const QWidget* widget, int originalPixels) {
    constexpr double kOriginalDigitsWidth = 60.0;  // "0123456789" in the original's font
    const double digits = widget->fontMetrics().horizontalAdvance(QStringLiteral("0123456789"));
    const double factor = std::max(1.0, digits / kOriginalDigitsWidth);
    return static_cast<int>(std::ceil(originalPixels * factor));
}

QSize ScaledSize(const QWidget* widget, int originalWidth, int originalHeight) {
    return {ScaledWidth(widget, originalWidth), ScaledWidth(widget, originalHeight)};
}

void SetFixedDialogFrame(QDialog* dialog) {
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void KeepSelectorWidth(QComboBox* combo, int characters) {
    combo->setProperty(kSelectorCharacters, characters);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(characters);
    combo->setSizePolicy(QSizePolicy::Fixed, combo->sizePolicy().verticalPolicy());
}

void FitEditToMask(QLineEdit* edit) {
    QString mask = edit->inputMask();
    if (const auto blank = mask.lastIndexOf(QLatin1Char(';')); blank >= 0) mask.truncate(blank);
    QString full;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
            full += mask[++i];
        } else if (QStringLiteral("AaXx").contains(c)) {
            full += QLatin1Char('W');
        } else if (QStringLiteral("Nn90Dd#HhBb").contains(c)) {
            full += QLatin1Char('8');
        } else if (!QStringLiteral("<>!").contains(c)) {
            full += c;
        }
    }
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QMargins margins = edit->textMargins();
    // The edit keeps 2 pixels of its own each side of the text besides the frame.
    const QSize text(edit->fontMetrics().horizontalAdvance(full) + margins.left() + margins.right() + 4,
                     edit->fontMetrics().height());
    edit->setFixedWidth(edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, edit).width());
}

void SetupListView(QTreeWidget* list, const std::vector<ListColumn>& columns) {
    list->setColumnCount(static_cast<int>(columns.size()));
    QStringList captions;
    for (const auto& column : columns) captions << QString::fromStdString(column.caption);
    list->setHeaderLabels(captions);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int index = static_cast<int>(i);
        list->setColumnWidth(index, std::max(ScaledWidth(list, columns[i].width), list->header()->sectionSizeHint(index)));
    }
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    list->header()->setStretchLastSection(false);
}

void ShowEveryColumn(QTreeWidget* list) {
    int columns = 0;
    for (int c = 0; c < list->columnCount(); ++c) columns += list->columnWidth(c);
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    list->setMinimumWidth(columns + scrollBar + 2 * list->frameWidth());
}

void FillList(QTreeWidget* list, const platform::ListItems& items,
              const std::vector<QIcon>& images,
              const std::function<void(QTreeWidgetItem&)>& prepare) {
    list->setUpdatesEnabled(false);
    list->clear();
    AppendToList(list, items, images, prepare);
    list->setUpdatesEnabled(true);
}

void AppendToList(QTreeWidget* list, const platform::ListItems& items,
                  const std::vector<QIcon>& images,
                  const std::function<void(QTreeWidgetItem&)>& prepare) {
    const bool checkBoxes = list->property("navelosCheckBoxes").toBool();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(items.size()));
    for (const auto& item : items) {
        auto* row = new QTreeWidgetItem;
        row->setText(0, QString::fromStdString(item.caption));
        for (std::size_t i = 0; i < item.subItems.size(); ++i) {
            row->setText(static_cast<int>(i) + 1, QString::fromStdString(item.subItems[i]));
        }
        row->setData(0, KeyRole, QVariant::fromValue<qlonglong>(item.key));
        row->setData(0, ImageIndexRole, item.imageIndex);
        row->setData(0, StateIndexRole, item.stateIndex);
        if (item.imageIndex >= 0 && static_cast<std::size_t>(item.imageIndex) < images.size()) {
            row->setIcon(0, images[static_cast<std::size_t>(item.imageIndex)]);
        }
        if (checkBoxes) row->setCheckState(0, item.checked ? Qt::Checked : Qt::Unchecked);
        if (prepare) prepare(*row);
        rows.append(row);
    }
    list->addTopLevelItems(rows);
}

platform::ListItems ListItemsOf(const QTreeWidget* list) {
    platform::ListItems items;
    const int count = list->topLevelItemCount();
    items.reserve(static_cast<std::size_t>(count));
    const int columns = list->columnCount();
    for (int r = 0; r < count; ++r) {
        const QTreeWidgetItem* row = list->topLevelItem(r);
        platform::ListItem item;
        item.caption = row->text(0).toStdString();
        for (int c = 1; c < columns; ++c) item.subItems.push_back(row->text(c).toStdString());
        item.key = row->data(0, KeyRole).toLongLong();
        const QVariant image = row->data(0, ImageIndexRole);
        item.imageIndex = image.isValid() ? image.toInt() : -1;
        const QVariant state = row->data(0, StateIndexRole);
        item.stateIndex = state.isValid() ? state.toInt() : -1;
        item.checked = row->checkState(0) == Qt::Checked;
        items.push_back(std::move(item));
    }
    return items;
}

int RowImageIndex(const QTreeWidget* list, int row) {
    const QTreeWidgetItem* item = list->topLevelItem(row);
    if (item == nullptr) return -1;
    const QVariant image = item->data(0, ImageIndexRole);
    return image.isValid() ? image.toInt() : -1;
}

void DrawCellGridLines(QPainter* painter, const QRect& cell) {
    painter->save();
    painter->setPen(GridLineColor());
    painter->drawLine(cell.topRight(), cell.bottomRight());
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    painter->restore();
}

namespace {
// The custom-draw handler of the report-style list views: the warning background of rows whose
// image index is 3, and grid lines, each where the dialog asks for it.
class ReportDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool image3Yellow = false;
    bool gridLines = false;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (!gridLines) return;
        DrawCellGridLines(painter, option.rect);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!image3Yellow) return;
        const QVariant image = index.sibling(index.row(), 0).data(ImageIndexRole);
        if (image.isValid() && image.toInt() == 3) option->backgroundBrush = WarningRowColor();
    }
};

ReportDelegate* ReportDelegateOf(QTreeWidget* list) {
    if (auto* existing = dynamic_cast<ReportDelegate*>(list->itemDelegate())) return existing;
    auto* delegate = new ReportDelegate(list);
    list->setItemDelegate(delegate);
    return delegate;
}
}  // namespace

void PaintImage3Yellow(QTreeWidget* list) {
    ReportDelegateOf(list)->image3Yellow = true;
    list->viewport()->update();
}

void ShowGridLines(QTreeWidget* list) {
    ReportDelegateOf(list)->gridLines = true;
    list->viewport()->update();
}

std::vector<QIcon> ColorImages(const std::vector<QColor>& colors) {
    std::vector<QIcon> icons;
    for (const auto& color : colors) {
        QPixmap picture(16, 16);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(color);
        painter.setPen(color.darker());
        painter.drawEllipse(3, 3, 10, 10);
        painter.end();
        icons.emplace_back(picture);
    }
    return icons;
}

void SetupDateEdit(QLineEdit* edit) {
    // Day and month of one or two digits, a year of four; "_" marks an unfilled place.
    edit->setInputMask(QStringLiteral("00/00/9999;_"));
    edit->setMaxLength(10);
}

std::string DateEditText(const QLineEdit* edit) {
    std::string text = edit->displayText().toStdString();
    for (char& c : text) {
        if (c == '_') c = ' ';
    }
    return text;
}

bool DateEditIsEmpty(const QLineEdit* edit) { return DateEditText(edit) == "  /  /    "; }

std::optional<platform::TDateTime> ParseMaskedDate(const std::string& text) {
    // Each of the three pieces loses its blanks; the pieces must then be digits only.
    std::string compact;
    int pieces = 1;
    std::string piece;
    auto flush = [&compact, &piece]() {
        const std::string trimmed = TrimText(piece);
        if (trimmed.empty() || trimmed.find(' ') != std::string::npos) return false;
        compact += trimmed;
        piece.clear();
        return true;
    };
    for (char c : text) {
        if (c == '/') {
            if (!flush()) return std::nullopt;
            compact += '/';
            ++pieces;
        } else {
            piece += c;
        }
    }
    if (!flush() || pieces != 3) return std::nullopt;
    return platform::ParseDateDMY(compact);
}

}  // namespace app

namespace app {

CursorOcupado::CursorOcupado() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
CursorOcupado::~CursorOcupado() { QApplication::restoreOverrideCursor(); }

std::string TrimText(const std::string& text) { return foundation::TrimBlanks(text); }

std::string TrimText(const QString& text) { return TrimText(text.toStdString()); }

void LlenarViajesDelNombre(domain::Barco& barco, const QComboBox* nombres, QComboBox* viajes) {
    platform::ComboItems voyages;
    barco.LlenarViajes(voyages, static_cast<int>(ComboKey(nombres)));
    FillCombo(viajes, voyages);
}

}  // namespace app
