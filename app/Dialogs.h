#pragma once
// The conventions every dialog of the program follows:
// - TDialog: modal results (none 0, OK 1, cancel 2); the OK-kind button sets OK, runs its click
//   handler and closes unless the handler set the result back to none; the cancel-kind button,
//   Esc and the close box give cancel. Enter on a push button that has the focus presses that
//   button, never the default one (a button the dialog makes ignore Enter stays unpressed);
//   Enter in any other control presses the default button, where there is one.
// - Combo boxes that show records keep each record's key with its item and are never selected
//   by a fill; list views are filled from plain list items, and a list view that asks for it
//   paints rows of image index 3 yellow.

#include "platform/DateTime.h"
#include "platform/Items.h"

#include <QColor>
#include <QDialog>
#include <QIcon>
#include <QStyledItemDelegate>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAbstractButton;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace domain {
class Barco;
}

namespace app {

enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

class TDialog : public QDialog {
    Q_OBJECT
public:
    explicit TDialog(QWidget* parent = nullptr);

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    // Shows the dialog modally; the modal result it closed with (cancel when closed otherwise).
    int ShowModal();

    void done(int result) override;
    void reject() override;

protected:
    // Fits the dialog to the screen it is shown on: a dialog of fixed size (SetFixedDialogSize)
    // as that function says, a resizable one opens no larger than the screen's room.
    void showEvent(QShowEvent* event) override;

    // The OK-kind button: default button (Enter), result OK, then the handler. A handler that
    // throws leaves the dialog open; the exception's text is shown like the event loop's guard.
    void BindOkButton(QAbstractButton* button, std::function<void()> handler = {});
    // A button that gives the result OK like the OK-kind button (result OK, the handler, close
    // unless the handler set the result back to none) but is not the default button: Enter never
    // presses it, not even while it has the focus; only a click or the space bar does (the
    // senders' send buttons, "Aceptar" of "Ingreso de Convalidada").
    void BindPlainOkButton(QAbstractButton* button, std::function<void()> handler = {});
    // The cancel-kind button: result cancel. Never the default button, not even while it has the
    // focus; Enter on it presses it all the same (keyPressEvent), unless IgnoreEnter says not.
    void BindCancelButton(QAbstractButton* button);
    // Enter never presses the button, not even while it has the focus; a click or the space bar
    // still does. For a dialog that Enter must never close.
    void IgnoreEnter(QAbstractButton* button);
    // A failed check of an OK handler: error box with the message, result none, focus on the
    // control (when given).
    void Refuse(const std::string& message, QWidget* control);

    // Enter (Return or the keypad's) that the focused push button left unhandled: that button is
    // pressed, or nothing happens when it ignores Enter; Enter from any other control goes to the
    // default button as usual.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ConnectOkResult(QAbstractButton* button, std::function<void()> handler);

    int modalResult_ = mrNone;
};

// Widths given in the pixels of the original dialogs, which were drawn with a font whose digits
// are 6 pixels wide, scaled to the font the widget draws with (never narrower than given), so
// the texts meant for them fit whatever font is in use.
int ScaledWidth(const QWidget* widget, int originalPixels);
// A client area given in the original's pixels, scaled the same way: the least size of a dialog
// whose controls were laid out for that area.
QSize ScaledSize(const QWidget* widget, int originalWidth, int originalHeight);

// The frame of a dialog of fixed size: title, system menu and close box; no minimise or
// maximise buttons. A resizable dialog that offers only the close box gets the same frame.
void SetFixedDialogFrame(QDialog* dialog);

// Fixes the size of a dialog whose controls a layout places: the size the layout asks for, at
// least `least` (usually the original's client area, ScaledSize), but never more than its screen
// has room for with the window's frame, so that every button and the close box stay on the
// screen; its list views then scroll sideways instead of showing every column, and where that is
// not enough its wide selectors (KeepSelectorWidth) narrow. A TDialog fits itself again to the
// screen it is shown on.
void SetFixedDialogSize(QDialog* dialog, QSize least);

// A masked edit exactly as wide as its mask filled with wide letters and digits, so a whole
// entry shows whatever font is in use.
void FitEditToMask(QLineEdit* edit);

// A selector (drop-down list) as wide as `characters` average characters of its font plus its
// arrow, whatever items it holds: filling it never moves the controls beside it. (On a screen too
// narrow for its dialog a selector of 20 characters or more may lose up to half its width; see
// SetFixedDialogSize.)
void KeepSelectorWidth(QComboBox* combo, int characters);

// Fills a drop-down list with the items; each item keeps its key. The selection is the one the
// filler asked for (none unless it set itemIndex).
void FillCombo(QComboBox* combo, const platform::ComboItems& items);
// Items with fixed texts and no keys (type selectors); nothing selected.
void FillComboTexts(QComboBox* combo, const std::vector<std::string>& texts);
// The key kept by the selected item; 0 when nothing is selected.
std::int64_t ComboKey(const QComboBox* combo);
// The text of the selected item; empty when nothing is selected.
std::string ComboText(const QComboBox* combo);
// Selects the item whose text equals the text regardless of letter case; none when no item has
// it. True when an item was selected.
bool SelectComboText(QComboBox* combo, const std::string& text);
// The vessel-name cascade: `viajes` gets the voyages of the vessel name chosen in `nombres`.
void LlenarViajesDelNombre(domain::Barco& barco, const QComboBox* nombres, QComboBox* viajes);

// A list view in report style: the columns with their widths (the original's pixels, scaled by
// ScaledWidth), whole-row selection.
struct ListColumn {
    std::string caption;
    int width = 100;
};
// A column is never narrower than its caption.
void SetupListView(QTreeWidget* list, const std::vector<ListColumn>& columns);
// The list view is never narrower than its columns together, with its frame and a vertical
// scroll bar, so every column shows without scrolling sideways.
void ShowEveryColumn(QTreeWidget* list);
// Replaces the rows of the list view by the items (image from the images by image index,
// key, image index and state index kept with the row). `prepare`, when given, finishes each new
// row (its alignment, say) before the rows enter the list view.
void FillList(QTreeWidget* list, const platform::ListItems& items,
              const std::vector<QIcon>& images = {},
              const std::function<void(QTreeWidgetItem&)>& prepare = {});
// Adds the items after the rows the list view holds, as FillList makes its rows; the rows there
// stay as they are.
void AppendToList(QTreeWidget* list, const platform::ListItems& items,
                  const std::vector<QIcon>& images = {},
                  const std::function<void(QTreeWidgetItem&)>& prepare = {});
// The rows of the list view as items (caption, sub-items, image, state, checked, key).
platform::ListItems ListItemsOf(const QTreeWidget* list);
// The image index kept with row number `row`; -1 when none.
int RowImageIndex(const QTreeWidget* list, int row);
// Makes the list view paint rows whose image index is 3 with a yellow background.
void PaintImage3Yellow(QTreeWidget* list);
// Makes the list view draw grid lines between its cells.
void ShowGridLines(QTreeWidget* list);
inline QColor GridLineColor() { return QColor(208, 208, 208); }
// Draws the right and bottom grid lines of one cell.
void DrawCellGridLines(QPainter* painter, const QRect& cell);
// The background colour of such rows (red 255, green 255, blue 0).
inline QColor WarningRowColor() { return QColor(255, 255, 0); }
// Small square pictures of one colour each, for image lists whose pictures are ours to choose.
std::vector<QIcon> ColorImages(const std::vector<QColor>& colors);

// Masked date edit "dd/mm/yyyy": the mask, whether nothing was typed, and the typed date.
void SetupDateEdit(QLineEdit* edit);
bool DateEditIsEmpty(const QLineEdit* edit);
std::string DateEditText(const QLineEdit* edit);  // the typed text, unfilled places as blanks
// The date of such a text, read as day, month, year whatever the locale (a one-digit day or
// month may stand with a blank); nullopt when it is no date or a day that does not exist.
std::optional<platform::TDateTime> ParseMaskedDate(const std::string& text);

// The busy cursor for as long as the object lives (a request to a peer is out).
class CursorOcupado {
public:
    CursorOcupado();
    ~CursorOcupado();
    CursorOcupado(const CursorOcupado&) = delete;
    CursorOcupado& operator=(const CursorOcupado&) = delete;
};

// Item-data roles under which rows and items keep their data.
inline constexpr int KeyRole = Qt::UserRole;
inline constexpr int ImageIndexRole = Qt::UserRole + 1;
inline constexpr int StateIndexRole = Qt::UserRole + 2;

}  // namespace app

namespace app {

// The text without leading and trailing blanks and control characters.
std::string TrimText(const std::string& text);
std::string TrimText(const QString& text);

// The first failed check of an OK handler: its message and the control to focus.
struct CheckFailure {
    std::string message;
    std::string control;
    friend bool operator==(const CheckFailure&, const CheckFailure&) = default;
};

}  // namespace app
