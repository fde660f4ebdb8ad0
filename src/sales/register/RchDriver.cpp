/*
 * Sells line by line over a poll and selection dialogue, at most one transmission per work() call.
 * Step 0 prepares the records of a line and opens the exchange: steps 1 to 4 send the sale, 5 to 9
 * key a quantity first, 10 to 13 key a discount, and 25 to 28 key the payment once walk() finds no
 * more lines. Records wait in the pending fields until the register has been selected, polled and
 * acknowledged.
 */
#include "sales/register/RchDriver.h"

#include "sales/register/CassaText.h"

namespace cassa {

// STX and ETX stay out of the sum: "p100" gives 0x01 ^ 0x70 ^ 0x31 ^ 0x30 ^ 0x30 = 0x40.
char RchDriver::bcc(const QByteArray &record)
{
    char x = 0x01;
    for (const char c : record)
        x = char(x ^ c);
    return x;
}

// "2,5" becomes 1202, 1046 and 1205, joined without separators.
QByteArray RchDriver::keys(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        if (c == QLatin1Char(','))
            out += "1046";
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += "120" + QByteArray(1, char(c.unicode()));
    }
    return out;
}

QByteArray RchDriver::selection(const QByteArray &record)
{
    return EOT + QByteArray("01") + STX + record + ETX + bcc(record);
}

QByteArray RchDriver::data(const QByteArray &record)
{
    return SOH + QByteArray("0100") + STX + record + ETX + bcc(record);
}

void RchDriver::transmit(const QByteArray &bytes)
{
    send(bytes);
    m_silent = 0;
}

void RchDriver::work()
{
    // Every step but 0 and 40 acts on a reply.
    if (m_step != 0 && m_step != 40 && !readReply())
        return;
    switch (m_step) {
    case 0:
        if (!walk()) {
            transmit(selection("p100"));
            m_step = 25;
            break;
        } else {
            const CassaLine &l = line();
            m_pending = 'r' + text(l.description, 20, true) + ascii(zeroPadded(l.price * 100, 8)) + ' ' +
                        ascii(dept2(l.department)) + EM;
            // Emptied for each line, since step 4 takes a filled field as a discount still to be
            // keyed.
            m_pending2.clear();
            if (l.discount != 0)
                m_pending2 = "u1067" + keys(numberText(l.discount)) + "1015" + EM;
            if (l.quantity == 1) {
                transmit(selection("p110"));
                m_step = 1;
            } else {
                m_pending3 = 'u' + keys(numberText(l.quantity)) + "1053" + EM;
                transmit(selection("p100"));
                m_step = 5;
            }
            nextRow();
        }
        break;
    case 1:
    case 5:
    case 10:
    case 25:
        transmit(QByteArray() + EOT + "01" + ENQ);
        ++m_step;
        break;
    case 2:
    case 6:
    case 11:
    case 26:
        transmit(QByteArray(1, ACK));
        ++m_step;
        break;
    case 3:
        transmit(data(m_pending));
        m_step = 4;
        break;
    case 4:
        if (m_pending2.isEmpty()) {
            m_step = 0;
        } else {
            transmit(selection("p100"));
            m_step = 10;
        }
        break;
    case 7:
        transmit(data(m_pending3));
        m_step = 8;
        break;
    case 8:
    case 13:
    case 28:
        transmit(QByteArray(1, EOT));
        // After a quantity comes the sale itself, after a discount the next line, after the
        // payment the end.
        m_step = m_step == 8 ? 9 : m_step == 13 ? 0 : 40;
        break;
    case 9:
        transmit(selection("p110"));
        m_step = 1;
        break;
    case 12:
        transmit(data(m_pending2));
        m_step = 13;
        break;
    case 27:
        transmit(data("u10351001" + QByteArray(1, EM)));
        m_step = 28;
        break;
    default:
        finish();
        break;
    }
}

} // namespace cassa
