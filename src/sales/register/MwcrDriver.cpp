/*
 * Plays a sale to the register as keystroke records, sending the next one when the reply to the
 * last has been read. A row may take several steps: the quantity in one or two records, the item,
 * then a minus key and the percentage. The cursor moves on after the last of these, since
 * sendItem() and step 3 read line(). Steps 9 and 11 close the sale through work() itself, as this
 * family leaves closingReplies() at 0.
 */
#include "sales/register/MwcrDriver.h"

#include "sales/register/CassaText.h"

#include <cmath>

namespace cassa {

QByteArray MwcrDriver::department(const QString &reparto)
{
    const QString t = reparto.trimmed();
    if (t.size() == 1 && t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9'))
        return "R" + ascii(t);
    return "R1";
}

void MwcrDriver::sendItem()
{
    const CassaLine &l = line();
    // Price 2,50, department 3 and Pane give "KX250R3 Pane".
    sendRecord("KX" + ascii(wholeText(l.price * 100)) + department(l.department) + ' ' +
               text(l.description, 16, false));
}

void MwcrDriver::afterItem()
{
    if (line().discount > 0) {
        m_step = 2;
    } else {
        m_step = 1;
        nextRow();
    }
}

void MwcrDriver::work()
{
    if (m_step == 0) {
        m_seq = 0;
        sendRecord("KXDT");
        m_step = 1;
        return;
    }
    if (!readReply())
        return;
    switch (m_step) {
    case 1:
        if (!walk()) {
            sendRecord("KXT1");
            m_step = 9;
        } else {
            const double q = line().quantity;
            if (q == 1) {
                sendItem();
                afterItem();
            } else if (q != std::trunc(q)) {
                // Keyed in hundredths, the rounding carried into the whole part (2,999 is 3).
                const double hundredths = roundWhole(q * 100);
                const double whole = std::trunc(hundredths / 100);
                const double fraction = std::fabs(hundredths - whole * 100);
                if (fraction == 0) {
                    sendRecord("KX" + ascii(wholeText(whole)) + "* ");
                    m_step = 5;
                } else {
                    sendRecord("KX" + ascii(wholeText(whole)) + ". ");
                    // The two digits matter: 1.05 must send "05", as a bare 5 would read as 1.5.
                    m_pending = "KX" + ascii(zeroPadded(fraction, 2)) + "* ";
                    m_step = 4;
                }
            } else {
                sendRecord("KX" + ascii(numberText(q)) + "* ");
                m_step = 5;
            }
        }
        m_silent = 0;
        break;
    case 2:
        sendRecord("KX- ");
        m_step = 3;
        break;
    case 3:
        sendRecord("KX" + ascii(numberText(line().discount)) + "% ");
        m_step = 1;
        nextRow();
        break;
    case 4:
        sendPending(5);
        break;
    case 5:
        sendItem();
        afterItem();
        break;
    case 9:
        sendRecord("KXAT");
        m_step = 11;
        break;
    // Step 11 lands here once the reply to KXAT is in.
    default:
        finish();
        break;
    }
}

} // namespace cassa
