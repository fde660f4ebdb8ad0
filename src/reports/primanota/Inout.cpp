/*
 * Runs one modal entry at a time: Apri fills the fields for a stored movement, exec shows the
 * window, and showEvent calls FormActivate, which fills them for a new one. Apri reads the fields
 * back once the window has closed. The description decides the outcome: empty means nothing to
 * store, so BSalvaClick refuses an empty one and SpeedButton4Click clears it. Storing the movement
 * is left to the caller.
 */
#include "Inout.h"

#include "foundation/shared/Routines.h"
#include "platform/CampoData.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Tasti.h"
#include "platform/TypedNumber.h"

#include <QFormLayout>
#include <QKeyEvent>

TFInOut *FInOut = nullptr;

namespace {

// The amount as typed: the regional form, or the Italian one whatever the system's settings
// ("1.234,50", "12,5").
double leggiImporto(const QString &testo, bool *ok)
{
    const double v = plat::readTypedNumber(testo, ok);
    if (*ok)
        return v;
    QString t = testo.trimmed();
    // Without a comma the Italian reading has nothing to add; ok is still false from the first
    // reading, so the 0 returned counts as a failure.
    if (!t.contains(QLatin1Char(',')))
        return 0;
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const double w = t.toDouble(ok);
    return *ok ? w : 0;
}

} // namespace

TFInOut::TFInOut(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FInOut"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *outer = new QVBoxLayout(this);
    Panel = new QLabel(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setAlignment(Qt::AlignCenter);
    Panel->setStyleSheet(QStringLiteral("background: navy; color: white; font-weight: bold; padding: 6px;"));
    outer->addWidget(Panel);
    auto *form = new QFormLayout;
    EData = new plat::CampoData("EData", this);
    EImporto = new QLineEdit(this);
    EImporto->setObjectName(QStringLiteral("EImporto"));
    EImporto->setAlignment(Qt::AlignRight);
    EDescrizione = new QLineEdit(this);
    EDescrizione->setObjectName(QStringLiteral("EDescrizione"));
    EDescrizione->setMinimumWidth(360);
    form->addRow(QStringLiteral("Data"), EData);
    form->addRow(QStringLiteral("Importo"), EImporto);
    form->addRow(QStringLiteral("Operazione"), EDescrizione);
    outer->addLayout(form);
    auto *bar = new QHBoxLayout;
    BSalva = new QPushButton(QStringLiteral("Salva"), this);
    BSalva->setObjectName(QStringLiteral("BSalva"));
    BAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    BAnnulla->setObjectName(QStringLiteral("SpeedButton4"));
    for (QPushButton *b : {BSalva, BAnnulla}) {
        // Enter belongs to eventFilter, so neither button may become the dialog's automatic
        // default.
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    outer->addLayout(bar);
    setFixedSize(sizeHint());
    connect(BSalva, &QPushButton::clicked, this, &TFInOut::BSalvaClick);
    connect(BAnnulla, &QPushButton::clicked, this, &TFInOut::SpeedButton4Click);
    plat::InstallaTasti(this, {BAnnulla, BSalva, EData, {}});
    connect(EDescrizione, &QLineEdit::textChanged, this, &TFInOut::EDescrizioneChange);
    for (QWidget *w : {static_cast<QWidget *>(EData), static_cast<QWidget *>(EImporto),
                       static_cast<QWidget *>(EDescrizione)})
        w->installEventFilter(this);
    // textChanged is connected only now, so the button's first state is set by hand.
    EDescrizioneChange();
}

void TFInOut::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored;
    // refilling then would wipe an entry half typed.
    if (!event->spontaneous())
        FormActivate();
}

void TFInOut::FormActivate()
{
    setWindowTitle(QString());
    if (m_nuovo) {
        EDescrizione->clear();
        EData->setText(TestoData(plat::Clock::today()));
        EImporto->setText(QStringLiteral("0"));
    }
    EDescrizioneChange();
    EData->setFocus();
}

std::optional<MovimentoManuale> TFInOut::Apri(const QString &titolo,
                                              const std::optional<MovimentoManuale> &esistente)
{
    // Must be set before exec, because FormActivate reads it during the showing and would
    // otherwise overwrite the stored movement's fields.
    m_nuovo = !esistente;
    Panel->setText(titolo);
    if (esistente) {
        EData->setText(esistente->data);
        EDescrizione->setText(esistente->descrizione);
        setImporto(esistente->importo);
    }
    exec();
    // "Annulla" empties the description: then nothing is stored.
    if (EDescrizione->text().isEmpty())
        return std::nullopt;
    return MovimentoManuale{EData->text(), EDescrizione->text(), importo()};
}

double TFInOut::importo() const
{
    bool ok = false;
    const double v = leggiImporto(EImporto->text(), &ok);
    return ok ? v : 0.0;
}

void TFInOut::setImporto(double valore)
{
    EImporto->setText(FormatNumero(valore, 2));
}

void TFInOut::BSalvaClick()
{
    // The description is what stores the entry: without it the typed entry would be dropped.
    if (EDescrizione->text().isEmpty()) {
        plat::dialogs().error(QStringLiteral("Devi inserire l'Operazione!"));
        EDescrizione->setFocus();
        return;
    }
    if (!EData->data().isValid()) {
        plat::dialogs().error(QStringLiteral("Data non valida!"));
        EData->setFocus();
        return;
    }
    bool ok = false;
    // Only ok matters here; Apri reads the amount again through importo, which turns an unreadable
    // text into 0, so such a text has to be stopped at this point.
    leggiImporto(EImporto->text(), &ok);
    if (!ok) {
        plat::dialogs().error(QStringLiteral("Importo non valido!"));
        EImporto->setFocus();
        return;
    }
    accept();
}

void TFInOut::SpeedButton4Click()
{
    // Apri looks at this text and not at the result of exec, so reject alone would still hand back
    // a movement.
    EDescrizione->clear();
    reject();
}

void TFInOut::EDescrizioneChange()
{
    BSalva->setEnabled(!EDescrizione->text().isEmpty());
}

bool TFInOut::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == EData)
                EImporto->setFocus();
            else if (watched == EImporto)
                EDescrizione->setFocus();
            else
                BSalvaClick(); // also with the button disabled: it says what is missing
            // The key stops here and reaches neither the field nor the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TFInOut::~TFInOut()
{
    if (FInOut == this)
        FInOut = nullptr;
}
