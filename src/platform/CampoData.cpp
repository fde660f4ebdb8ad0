#include "CampoData.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QValidator>

namespace plat {

namespace {

const QString kVuota = QStringLiteral("__/__/____");

bool separatore(int i)
{
    return i == 2 || i == 5;
}

// A text laid out as the box shows it: "dd/mm/yyyy", "_" where no digit is typed yet.
bool conforme(const QString &t)
{
    static const QRegularExpression forma(QStringLiteral("^[0-9_]{2}/[0-9_]{2}/[0-9_]{4}$"));
    return forma.match(t).hasMatch();
}

// What was pasted or put in otherwise, laid out as the box shows it; null when it is no date.
// "1/3/2026" and "1.3.26" read as 01/03/2026; digits alone fill the places in order.
QString disponi(const QString &testo)
{
    static const QRegularExpression ammessi(QStringLiteral("^[0-9_ ./-]*$"));
    const QString t = testo.trimmed();
    if (!ammessi.match(t).hasMatch())
        return {};
    const QStringList parti = t.split(QRegularExpression(QStringLiteral("[./-]")));
    QString cifre;
    if (parti.size() == 3) {
        QString d = parti[0], m = parti[1], y = parti[2];
        for (QString *p : {&d, &m, &y})
            p->remove(QLatin1Char('_')).remove(QLatin1Char(' '));
        if (d.size() > 2 || m.size() > 2 || y.size() > 4)
            return {};
        if (d.size() == 1 && !m.isEmpty())
            d.prepend(QLatin1Char('0'));
        if (m.size() == 1 && !y.isEmpty())
            m.prepend(QLatin1Char('0'));
        if (y.size() == 2 && d.size() == 2 && m.size() == 2)
            y.prepend(QStringLiteral("20"));
        return d.leftJustified(2, QLatin1Char('_')) + QLatin1Char('/') +
               m.leftJustified(2, QLatin1Char('_')) + QLatin1Char('/') + y.leftJustified(4, QLatin1Char('_'));
    }
    for (const QChar c : t)
        if (c.isDigit())
            cifre += c;
    if (cifre.size() > 8)
        return {};
    QString s = kVuota;
    int i = 0;
    for (const QChar c : cifre) {
        while (separatore(i))
            ++i;
        s[i++] = c;
    }
    return s;
}

// Keeps the text of a date box laid out, whatever changed it (a paste, an undo).
class ValidaData : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        if (input.isEmpty())
            return Acceptable;
        if (!conforme(input)) {
            const QString d = disponi(input);
            if (d.isNull())
                return Invalid;
            input = d;
            pos = std::min<int>(pos, int(input.size()));
        }
        if (input == kVuota) {
            input.clear();
            pos = 0;
        }
        return Acceptable;
    }
};

// The keys of a date box: digits take the place of the digits under the cursor, Backspace and
// Delete leave a place blank, a separator moves on to the next part.
class DigitaData : public QObject {
  public:
    explicit DigitaData(QLineEdit *casella) : QObject(casella), m_casella(casella) {}

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || m_casella->isReadOnly())
            return false;
        const auto *k = static_cast<const QKeyEvent *>(event);
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false; // a shortcut: copy, paste, a letter of the screen
        if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) {
            cancella(k->key() == Qt::Key_Backspace);
            return true;
        }
        const QString t = k->text();
        if (t.size() != 1 || !t[0].isPrint())
            return false; // Enter, Tab, the arrows
        const QChar c = t[0];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            cifra(c);
        else if (c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-'))
            parte();
        return true; // a letter is no part of a date
    }

  private:
    QString testo() const
    {
        const QString t = m_casella->text();
        if (conforme(t))
            return t;
        const QString d = disponi(t);
        return d.isNull() ? kVuota : d;
    }
    // Blanks the digits of the selection; returns where it began, or -1 when there is none.
    int svuotaScelta(QString &s) const
    {
        if (!m_casella->hasSelectedText())
            return -1;
        const int a = m_casella->selectionStart();
        const int n = int(m_casella->selectedText().size());
        for (int i = a; i < a + n && i < int(s.size()); ++i)
            if (!separatore(i))
                s[i] = QLatin1Char('_');
        return a;
    }
    void applica(QString s, int pos)
    {
        if (s == kVuota)
            s.clear();
        if (s != m_casella->text()) {
            m_casella->selectAll();
            m_casella->insert(s); // as typing does: the edited signal, the validator
        }
        m_casella->setCursorPosition(std::min<int>(pos, int(m_casella->text().size())));
    }
    void cifra(QChar c)
    {
        QString s = testo();
        int pos = svuotaScelta(s);
        if (pos < 0)
            pos = m_casella->text().isEmpty() ? 0 : m_casella->cursorPosition();
        while (pos < 10 && separatore(pos))
            ++pos;
        if (pos < 10) {
            s[pos++] = c;
            while (pos < 10 && separatore(pos))
                ++pos;
        }
        applica(s, pos);
    }
    void cancella(bool indietro)
    {
        if (m_casella->text().isEmpty())
            return;
        QString s = testo();
        int pos = svuotaScelta(s);
        if (pos < 0) {
            pos = m_casella->cursorPosition();
            if (indietro) {
                do
                    --pos;
                while (pos >= 0 && separatore(pos));
                if (pos < 0)
                    return;
            } else {
                while (pos < 10 && separatore(pos))
                    ++pos;
                if (pos >= 10)
                    return;
            }
            s[pos] = QLatin1Char('_');
        }
        applica(s, pos);
    }
    // A separator typed: a day or month of one digit takes a leading zero and the cursor goes on
    // to the next part ("1/3/2026"); right after a separator it changes nothing.
    void parte()
    {
        QString s = testo();
        const int pos = m_casella->text().isEmpty() ? 0 : m_casella->cursorPosition();
        if (pos == 0 || separatore(pos - 1) || pos >= 6)
            return;
        const int inizio = pos < 3 ? 0 : 3;
        if (pos == inizio + 1 && s[inizio] != QLatin1Char('_') && s[inizio + 1] == QLatin1Char('_')) {
            s[inizio + 1] = s[inizio];
            s[inizio] = QLatin1Char('0');
        }
        applica(s, inizio + 3);
    }

    QLineEdit *m_casella;
};

} // namespace

void FormaData(QLineEdit *casella)
{
    if (!casella || casella->property("zestData").toBool())
        return;
    casella->setProperty("zestData", true);
    casella->setValidator(new ValidaData(casella));
    casella->installEventFilter(new DigitaData(casella));
    casella->setMaxLength(10);
    casella->setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
    if (casella->minimumWidth() != casella->maximumWidth()) // a width the screen gave stays
        casella->setFixedWidth(casella->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
}

QDate DataDi(const QLineEdit *casella)
{
    return QDate::fromString(casella->text(), QStringLiteral("dd/MM/yyyy"));
}

CampoData::CampoData(const char *name, QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QLatin1String(name));
    FormaData(this);
    connect(this, &QLineEdit::textEdited, this, [this] { m_digitata = true; });
    connect(this, &QLineEdit::editingFinished, this, &CampoData::conferma);
}

void CampoData::setData(const QString &testo)
{
    setText(testo);
    m_data = text();
    m_digitata = false;
}

void CampoData::conferma()
{
    if (!m_digitata || !data().isValid() || text() == m_data)
        return;
    m_data = text();
    m_digitata = false;
    emit dataCambiata();
}

void CreaDalAl(QWidget *parent, QLineEdit *&dal, QLineEdit *&al, const std::function<void()> &cambiata,
               const QString &data)
{
    auto *dalData = new CampoData("dal", parent);
    auto *alData = new CampoData("al", parent);
    for (CampoData *e : {dalData, alData}) {
        if (!data.isEmpty())
            e->setData(data);
        QObject::connect(e, &CampoData::dataCambiata, e, cambiata);
    }
    dal = dalData;
    al = alData;
}

} // namespace plat
