// Every dialog of the program, one table: the frame of the fixed-size ones, texts that fit their
// controls and list columns wide enough for their captions, at the usual font and at a large one.
//
// Set NAVELOS_SCREENSHOT_DIR to a folder to get a picture of every dialog at every font there.
#include "AppTestSupport.h"
#include "CargoFixture.h"
#include "app/Dialogs.h"
#include "app/FormArmador.h"
#include "app/FormBarco.h"
#include "app/FormBooking.h"
#include "app/FormCalculo.h"
#include "app/FormCambioPrecinto.h"
#include "app/FormCambioPrecintos.h"
#include "app/FormContenedor.h"
#include "app/FormConvalidada.h"
#include "app/FormLineaDescarga.h"
#include "app/FormListaDeNavelos.h"
#include "app/FormListaDescarga.h"
#include "app/FormListaDescargaConvalidad.h"
#include "app/FormNombreBarco.h"
#include "app/FormPrintParameters.h"
#include "app/FormSeleccionarCombo.h"
#include "app/FormSeleccionoContenedor.h"
#include "app/FormSelectBarco.h"
#include "app/FormServicio.h"
#include "app/formConfig.h"
#include "app/formEnvAnp.h"
#include "app/formEnvDna.h"
#include "app/objetos.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// How the window system frames a dialog.
enum class Frame {
    Fixed,      // fixed size; title, system menu and close box only
    CloseOnly,  // resizable; title, system menu and close box only
    Sizeable,   // resizable with the window system's usual buttons
};

struct DialogCase {
    const char* name;
    Frame frame;
    // The button Enter presses from the other controls: the OK-kind one, the one the dialog names
    // as its default, or none ("").
    const char* defaultButton;
    std::function<std::unique_ptr<QDialog>()> make;
    // Whether every column of its list views shows without scrolling sideways (the list windows
    // have more columns than a screen is wide).
    bool everyColumnShows = true;
    // The push buttons that Enter leaves alone even while they have the focus (the senders' send
    // buttons; "Aceptar" and "Cancelar" of "Ingreso de Convalidada", which Enter never closes);
    // Enter on any other button presses that button.
    std::vector<std::string> enterIgnoredBy = {};
    // The edits that answer Enter themselves instead of leaving it to the default button.
    std::vector<std::string> editsAnsweringEnter = {};
};

std::vector<DialogCase> EveryDialog() {
    using std::make_unique;
    return {
        {"frmNombreBarco", Frame::Fixed, "BitBtn1", [] { return make_unique<app::TfrmNombreBarco>(); }},
        {"frmArmador", Frame::CloseOnly, "BitBtn1", [] { return make_unique<app::TfrmArmador>(); }},
        {"frmServicio", Frame::Fixed, "BitBtn1", [] { return make_unique<app::TfrmServicio>(); }},
        {"frmSeleccionarCombo", Frame::Fixed, "BitBtn1", [] { return make_unique<app::TfrmSeleccionarCombo>(); }},
        {"frmNavelos", Frame::Fixed, "BitBtn1", [] { return make_unique<app::TfrmNavelos>(); }},
        {"frmSelectBarco", Frame::Fixed, "BitBtn1", [] { return make_unique<app::TfrmSelectBarco>(); }},
        {"frmListaManif", Frame::Sizeable, "", [] { return make_unique<app::TfrmListaManif>(); }, false},
        {"frmListaDescarga", Frame::Sizeable, "BitBtn1",
         [] { return make_unique<app::TfrmListaDescarga>(app::ObjetosGlobalesEditor()); }, false},
        {"frmLineaDescarga", Frame::Fixed, "BitBtn1",
         [] { return make_unique<app::TfrmLineaDescarga>(*app::oMaestroCNT, *app::oImo); }},
        {"frmSeleccionoContenedor", Frame::Fixed, "BitBtn1",
         [] { return make_unique<app::TfrmSeleccionoContenedor>(*app::oArmador, *app::oMaestroCNT); }},
        {"frmContenedor", Frame::Fixed, "BitBtn1",
         [] { return make_unique<app::TfrmContenedor>(*app::oArmador, *app::oMaestroCNT); }},
        {"frmCambioPrecintos", Frame::Sizeable, "",
         [] { return make_unique<app::TfrmCambioPrecintos>(app::ObjetosGlobalesConvalidada()); }, true,
         {"BitBtn1", "BitBtn2"},
         {"mskNumContenedor", "edtPrecinto1", "edtPrecinto2"}},
        {"frmConvalidada", Frame::Fixed, "",
         [] { return make_unique<app::TfrmConvalidada>(app::ObjetosGlobalesConvalidada()); }},
        {"frmCambioPrecinto", Frame::Fixed, "BitBtn1",
         [] { return make_unique<app::TfrmCambioPrecinto>(*app::oContenedorDescarga); }, true, {},
         {"edtPrecinto1", "edtPrecinto2"}},
        {"frmCalculo", Frame::Fixed, "BitBtn2", [] { return make_unique<app::TfrmCalculo>(); }},
        {"frmBooking", Frame::Sizeable, "BitBtn1", [] { return make_unique<app::TfrmBooking>(); }},
        {"frmEnvioAnp", Frame::Fixed, "", [] { return make_unique<app::TfrmEnvioAnp>(); }, true, {"enviar"}},
        {"frmEnvioDna", Frame::Fixed, "", [] { return make_unique<app::TfrmEnvioDna>(); }, true, {"enviar"}},
        {"frmConfig", Frame::Fixed, "ok", [] { return make_unique<app::TfrmConfig>(); }},
        {"frmListaDescargaConvalidad", Frame::Fixed, "", [] { return make_unique<app::TfrmListaDescargaConvalidad>(); }},
        {"FormPrintParameters", Frame::Fixed, "BitBtn1", [] { return make_unique<app::TFormPrintParameters>(); }},
    };
}

// A text standing for what a masked edit holds when full: a wide letter or digit for each place.
QString FullMaskText(const QLineEdit* edit) {
    QString mask = edit->inputMask();
    if (const int blank = mask.lastIndexOf(QLatin1Char(';')); blank >= 0) mask.truncate(blank);
    QString text;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
            text += mask[++i];
        } else if (QStringLiteral("Aa").contains(c)) {
            text += QLatin1Char('W');
        } else if (QStringLiteral("Nn90Dd#HhBbXx").contains(c)) {
            text += QLatin1Char('8');
        } else if (!QStringLiteral("<>!").contains(c)) {
            text += c;
        }
    }
    return text;
}

// The controls of the dialog whose text does not fit them, each as "control: text (needed > has)".
std::vector<std::string> TextsThatDoNotFit(const QWidget* dialog) {
    std::vector<std::string> misfits;
    const auto check = [&misfits](const QWidget* w, const QString& text, int needed, int has) {
        if (needed > has) {
            misfits.push_back(w->objectName().toStdString() + ": \"" + text.toStdString() + "\" (" +
                              std::to_string(needed) + " > " + std::to_string(has) + ")");
        }
    };
    for (const QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(dialog)) continue;
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->wordWrap() || label->text().isEmpty()) continue;
            check(w, label->text(), label->sizeHint().width(), label->width());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            if (button->text().isEmpty()) continue;
            check(w, button->text(), button->sizeHint().width(), button->width());
        } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
            check(w, group->title(), group->minimumSizeHint().width(), group->width());
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            // Every item the program puts in it by itself (records come later, from the database).
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            option.frame = combo->hasFrame();
            for (int i = 0; i < combo->count(); ++i) {
                const QString text = combo->itemText(i);
                const QSize contents(combo->fontMetrics().horizontalAdvance(text), combo->fontMetrics().height());
                check(w, text, combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo).width(),
                      combo->width());
            }
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            if (edit->inputMask().isEmpty()) continue;
            const QString text = FullMaskText(edit);
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
            const QMargins margins = edit->textMargins();
            const QSize contents(edit->fontMetrics().horizontalAdvance(text) + margins.left() + margins.right() + 4,
                                 edit->fontMetrics().height());
            check(w, text, edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, edit).width(),
                  edit->width());
        } else if (const auto* list = qobject_cast<const QTreeWidget*>(w)) {
            const QHeaderView* header = list->header();
            if (header->isHidden()) continue;
            for (int c = 0; c < list->columnCount(); ++c) {
                check(w, list->headerItem()->text(c), header->sectionSizeHint(c), list->columnWidth(c));
            }
        }
    }
    return misfits;
}

// The push buttons that Enter in any control other than a button presses.
std::vector<std::string> DefaultButtons(const QWidget* dialog) {
    std::vector<std::string> names;
    for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->isDefault() && button->isVisibleTo(dialog)) names.push_back(button->objectName().toStdString());
    }
    return names;
}

// Gives the focus to every push button in turn, as Tab does, and then to the first control that
// is not a button: a button that had the focus is the default one only while it has it.
void VisitEveryButton(QWidget* dialog) {
    dialog->activateWindow();
    QCoreApplication::processEvents();
    QWidget* control = nullptr;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(dialog) || !w->isEnabled() || (w->focusPolicy() & Qt::TabFocus) == 0) continue;
        if (qobject_cast<QAbstractButton*>(w) != nullptr) {
            w->setFocus(Qt::TabFocusReason);
        } else if (control == nullptr) {
            control = w;
        }
    }
    if (control != nullptr) control->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
}

// With NAVELOS_SCREENSHOT_DIR set, a picture of the dialog there, named by the dialog, the font and
// the suffix.
void Picture(QWidget* dialog, const char* suffix = "") {
    const char* folder = std::getenv("NAVELOS_SCREENSHOT_DIR");
    if (folder == nullptr || *folder == '\0') return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    dialog->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + dialog->objectName() +
                        QStringLiteral("-%1pt%2.png").arg(QApplication::font().pointSizeF()).arg(QLatin1String(suffix)));
}

class EveryDialogTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        apptest::Application();
        previous_ = QApplication::font();
        QFont font = previous_;
        font.setPointSize(GetParam());
        QApplication::setFont(font);
    }
    void TearDown() override { QApplication::setFont(previous_); }

    apptest::CargoDatabase db_;
    QFont previous_;
};

TEST_P(EveryDialogTest, FollowsTheDialogConventions) {
    for (const DialogCase& c : EveryDialog()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dialog = c.make();
        EXPECT_EQ(dialog->objectName().toStdString(), c.name);
        dialog->show();
        QCoreApplication::processEvents();
        Picture(dialog.get());

        const Qt::WindowFlags flags = dialog->windowFlags();
        if (c.frame == Frame::Fixed) {
            EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        } else {
            EXPECT_NE(dialog->minimumSize(), dialog->maximumSize());
        }
        if (c.frame != Frame::Sizeable) {
            // Without the customise hint the window system draws every button it has.
            EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
            EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
            EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
            EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
            EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        }
        EXPECT_EQ(TextsThatDoNotFit(dialog.get()), std::vector<std::string>{});
        const std::vector<std::string> defaultButton =
            *c.defaultButton == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.defaultButton};
        EXPECT_EQ(DefaultButtons(dialog.get()), defaultButton);
        VisitEveryButton(dialog.get());
        EXPECT_EQ(DefaultButtons(dialog.get()), defaultButton) << "after the buttons had the focus";
        if (c.everyColumnShows) {
            for (const QTreeWidget* list : dialog->findChildren<QTreeWidget*>()) {
                // Room is left for the vertical scroll bar that rows bring.
                const int scrollBar = list->verticalScrollBar()->isVisible()
                                          ? 0
                                          : list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
                EXPECT_LE(list->header()->length(), list->viewport()->width() - scrollBar)
                    << list->objectName().toStdString();
            }
        }
    }
}

// Return and the keypad's Enter, as the keyboard sends them to the control that has the focus.
const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> kEnterKeys = {{Qt::Key_Return, Qt::NoModifier},
                                                                          {Qt::Key_Enter, Qt::KeypadModifier}};

void PressKey(QWidget* dialog, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog, &release);
    QCoreApplication::processEvents();
}

// Enter on a push button that has the focus presses that button and no other; the buttons the
// table names ignore it. Enter in an edit presses the default button, where there is one. Every
// push button is enabled for the test and its handlers give way to a recorder of the buttons
// pressed, so nothing is sent, saved or opened.
TEST(EveryDialogEnterTest, EnterPressesTheFocusedButtonOnly) {
    apptest::Application();
    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    for (const DialogCase& c : EveryDialog()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dialog = c.make();
        std::vector<std::string> pressed;
        std::vector<QPushButton*> buttons;
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (!button->isVisibleTo(dialog.get())) continue;
            QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
            QObject::connect(button, &QAbstractButton::clicked,
                             [&pressed, button] { pressed.push_back(button->objectName().toStdString()); });
            for (QWidget* w = button; w != dialog.get(); w = w->parentWidget()) w->setEnabled(true);
            buttons.push_back(button);
        }
        dialog->show();
        dialog->activateWindow();
        QCoreApplication::processEvents();
        for (QPushButton* button : buttons) {
            const std::string name = button->objectName().toStdString();
            SCOPED_TRACE(name);
            button->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(dialog->focusWidget(), button);
            const bool ignores = std::find(c.enterIgnoredBy.begin(), c.enterIgnoredBy.end(), name) != c.enterIgnoredBy.end();
            for (const auto& [key, modifiers] : kEnterKeys) {
                pressed.clear();
                PressKey(dialog.get(), key, modifiers);
                EXPECT_EQ(pressed, ignores ? std::vector<std::string>{} : std::vector<std::string>{name}) << "key " << key;
                EXPECT_TRUE(dialog->isVisible());
            }
        }
        // Enter in an edit: the default button, or nothing.
        const std::vector<std::string> defaultButton =
            *c.defaultButton == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.defaultButton};
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
            // A selector's own edit answers Enter itself.
            const std::string name = edit->objectName().toStdString();
            if (!edit->isVisibleTo(dialog.get()) || !edit->isEnabled() ||
                qobject_cast<QComboBox*>(edit->parentWidget()) != nullptr ||
                std::find(c.editsAnsweringEnter.begin(), c.editsAnsweringEnter.end(), name) != c.editsAnsweringEnter.end()) {
                continue;
            }
            SCOPED_TRACE(name);
            edit->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(dialog->focusWidget(), edit);
            for (const auto& [key, modifiers] : kEnterKeys) {
                pressed.clear();
                PressKey(dialog.get(), key, modifiers);
                EXPECT_EQ(pressed, defaultButton) << "key " << key;
            }
        }
    }
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
}

// On the small screen of a laptop (1280 by 800 at 144 dots per inch, as a font setting of 144
// makes any screen) a dialog fits the screen with its frame, so its title bar, its close box and
// every button are on the screen: a list that cannot show every column scrolls sideways instead,
// and a vessel-name selector narrows where that is not enough. At a large font, whose controls
// need more than the screen has even so, the dialog is still no larger than the room.
TEST(EveryDialogOnALaptopTest, EveryButtonAndTheCloseBoxAreOnTheScreen) {
    QScreen* laptop = apptest::LaptopScreen();
    if (laptop == nullptr) GTEST_SKIP() << "needs the test screens of the offscreen platform";
    apptest::CargoDatabase db;
    const QRect room = laptop->availableGeometry();
    // A dialog without a parent opens on the screen of the mouse pointer. The pointer and the font
    // are put back however the test ends.
    struct Restore {
        QFont font = QApplication::font();
        QPoint cursor = QCursor::pos();
        ~Restore() {
            QApplication::setFont(font);
            QCursor::setPos(cursor);
        }
    } restore;
    QCursor::setPos(room.center());
    for (const int points : {9, 14}) {  // the usual font and a large one
        QFont font = restore.font;
        font.setPointSize(points);
        QApplication::setFont(font);
        for (const DialogCase& c : EveryDialog()) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(points) + " points");
            std::unique_ptr<QDialog> dialog = c.make();
            dialog->show();
            QCoreApplication::processEvents();
            Picture(dialog.get(), "-laptop");
            ASSERT_EQ(dialog->screen(), laptop);
            const QRect frame = dialog->frameGeometry();
            EXPECT_TRUE(room.contains(frame)) << "frame " << frame.width() << "x" << frame.height() << " at "
                                              << frame.x() - room.x() << "," << frame.y() - room.y();
            for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
                if (!button->isVisibleTo(dialog.get())) continue;
                const QRect where(button->mapToGlobal(QPoint(0, 0)), button->size());
                EXPECT_TRUE(room.contains(where) && dialog->geometry().contains(where))
                    << button->objectName().toStdString();
            }
            for (const QTreeWidget* list : dialog->findChildren<QTreeWidget*>()) {
                if (!list->isVisible() || list->header()->length() <= list->viewport()->width()) continue;
                EXPECT_TRUE(list->horizontalScrollBar()->isVisible()) << list->objectName().toStdString();
            }
        }
    }
}

// A selector's width does not follow the items it holds, whether they are filled before the
// dialog shows or changed afterwards, so the controls beside it stay where they are.
TEST_P(EveryDialogTest, SelectorsKeepTheirWidthWhateverTheirItems) {
    const auto fill = [](QDialog& dialog, const QString& text) {
        for (QComboBox* combo : dialog.findChildren<QComboBox*>()) {
            combo->clear();
            combo->addItem(text);
            combo->setCurrentIndex(0);
        }
    };
    const auto widths = [](QDialog& dialog) {
        std::vector<std::pair<std::string, int>> result;
        for (QComboBox* combo : dialog.findChildren<QComboBox*>())
            result.emplace_back(combo->objectName().toStdString(), combo->width());
        return result;
    };
    for (const DialogCase& c : EveryDialog()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> shortItems = c.make();
        std::unique_ptr<QDialog> longItems = c.make();
        fill(*shortItems, QStringLiteral("1"));
        fill(*longItems, QString(60, QLatin1Char('W')));
        shortItems->show();
        longItems->show();
        QCoreApplication::processEvents();
        const auto before = widths(*shortItems);
        EXPECT_EQ(widths(*longItems), before);
        fill(*shortItems, QString(60, QLatin1Char('W')));
        QCoreApplication::processEvents();
        EXPECT_EQ(widths(*shortItems), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, EveryDialogTest, ::testing::Values(9, 14),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::to_string(param.param) + "Points";
                         });

}  // namespace
