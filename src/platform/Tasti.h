#pragma once

// The keyboard of a screen, the same on every one:
// - Esc acts on the innermost open thing first: an open drop-down list or a cell being typed takes
//   it itself (the list closes, the cell editor is cancelled); then the screen's own `prima` (an
//   overlay or a panel open inside it closes, or an exit that would drop typed work asks); only
//   then does Esc do what the screen's exit button does. Where a save button is given and
//   something was typed since the screen was shown, Esc and the window's close box ask "Salvare i
//   cambiamenti?" first: Yes presses the save button, even while it waits for a field it needs
//   (the save then says what is missing and the screen stays), No leaves as the exit does, Cancel
//   stays (the default, and Esc on the question). The exit button itself ("Annulla") discards;
// - every button, check box, option button and tab page carries a letter of its own (Alt + the
//   underlined letter), given as the screen is first shown and kept for the screen's life: a
//   caption many screens share has one letter on all of them, another takes a free letter of its
//   text (one after its text when none is free), and of two that name the same letter the later
//   one gets another; a caption standing before a field gets a letter too, and Alt with it moves
//   to the field;
// - a screen shown inside the main window's work panel takes the focus.
// Screens shown in the work panel are stacked: the last one shown is on top and takes the keys,
// the ones under it (and the menu buttons of the panel) take none until it goes.
// In every window, an Alt+letter that no control takes is swallowed, never typed into a field.

#include <QList>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace plat {

struct Tasti {
    QAbstractButton *uscita = nullptr; // what Esc presses
    QAbstractButton *salva = nullptr;  // with it, Esc and the close box ask before throwing typed values away
    QWidget *primo = nullptr;          // where the focus goes when the screen is shown
    // Runs first on Esc (a panel or an overlay open inside the screen closes, or the screen asks
    // before its exit drops typed work): true when it took the key.
    std::function<bool()> prima;
};

// Gives `schermo` its keys. Once per screen, at its creation.
void InstallaTasti(QWidget *schermo, Tasti tasti);

// Notes which controls of `schermo` its making left disabled or hidden: their letters are given
// after those of the controls in use, the same whatever state a later opening leaves them in.
// Done by InstallaTasti; a screen whose making goes on after it (a screen built on another's
// controls, hiding some) calls it again at the end.
void SegnaRiposo(QWidget *schermo);

// What Esc does on `schermo` (through its installed keys); false when it has none.
bool EscSchermo(QWidget *schermo);

// Gives each button, check box, option button, tab page and field caption of `schermo` a letter of
// its own, never one of the main window's own buttons (usable beside every screen): first the
// letter the screen writes in a control's text, then the letter of a caption many screens share
// (LettereComuni.h), then the others from their own words: what must show one (buttons, options,
// check boxes, then pages), then the captions. Whether a control is in view or enabled does not
// count, so a screen has the same letters however it is opened. A control keeps the letter it was
// given; `daCapo` hands them all out again (as the screen is first set up). A window with more
// buttons, pages and options than keys reaches the options of a titled box by the box's letter.
// Done by the screen's keys at each showing and when a control comes into view or is enabled.
void AssegnaAcceleratori(QWidget *schermo, bool daCapo = false);

// The letter Alt presses for a button text ("&Modifica": 'M'); a null character when none.
QChar Acceleratore(const QString &testo);

// Stacks the screens shown inside `pannello` (the work panel). `base` are the panel's own widgets
// (the menu buttons), usable only while no screen is shown over them.
void InstallaPila(QWidget *pannello, const QList<QWidget *> &base);

// Moves the focus to the first control after `da` and all it holds in the tab order (before it with
// `avanti` false). On a screen shown inside the work panel the focus stays on the screen: past its
// last control it goes round to its first. False when no control takes it.
bool FuocoOltre(QWidget *da, bool avanti);

// The screen on top of the stack of `pannello`; null when only the base is shown.
QWidget *SchermoInCima(QWidget *pannello);

// A key that comes less than this many milliseconds after a printable one (by the key events'
// time stamps) belongs to the same burst: a scanner sends its digits and Enter a few
// milliseconds apart, a hand never does.
constexpr unsigned long kRafficaMs = 50;

// While it lives, the question window `domanda` answers to Enter, Esc, a click or Alt with a
// letter only: a plain printable key (a letter that names a button, the space, a scanner's first
// key) and every key of a burst answer nothing.
class DomandaAperta {
  public:
    explicit DomandaAperta(QWidget *domanda);
    ~DomandaAperta();
    DomandaAperta(const DomandaAperta &) = delete;
    DomandaAperta &operator=(const DomandaAperta &) = delete;

  private:
    QPointer<QWidget> m_domanda;
};

} // namespace plat
