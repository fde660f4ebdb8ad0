/*
 * Sends a sale as checksummed frames of length-prefixed fields, one for each reply received.
 * start() sends the opening record, so ticking begins at step 2, which handles the rows; step 3
 * sends a discount. Steps 10 to 12 send the remaining closing records, and the reply to the last
 * one ends the run. This class replaces the base tick(), so its steps from 10 on send records
 * instead of counting replies.
 */
#include "sales/register/ElaDriver.h"

#include "sales/register/CassaText.h"

namespace cassa {

QByteArray ElaDriver::lengthField(const QByteArray &value)
{
    // "1322" has four characters, so it gets the prefix byte 0x24; an empty value is the single
    // byte 0x20.
    return char(0x20 + value.size()) + value;
}

QByteArray ElaDriver::frame(const QByteArray &body)
{
    // The opening body, 0x24 and "1322", sums to 236, written as "00EC".
    unsigned sum = 0;
    for (const char c : body)
        sum += static_cast<unsigned char>(c);
    return STX + body + ascii(QStringLiteral("%1").arg(sum & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper()) +
           ETX;
}

void ElaDriver::start()
{
    sendRecord(lengthField("1322"));
    m_step = 2;
}

CassaDriver::State ElaDriver::tick()
{
    if (state() != State::Running)
        return state();
    // Each record waits for one reply to the previous one. The step runs on the reply itself, not
    // on the silent count the TIMEOUT setting gives it, so a hand-edited TIMEOUT cannot stall it.
    if (readReply()) {
        m_silent = 0;
        elaStep();
        return state();
    }
    // readReply() also returns false when it has failed the run, and that message must stand.
    if (state() != State::Running)
        return state();
    if (m_silent > silentLimit()) {
        fail(QStringLiteral("Il Reg. di Cassa non risponde!"));
        return state();
    }
    ++m_silent;
    return state();
}

bool ElaDriver::elaStep()
{
    switch (m_step) {
    case 2:
        if (walk()) {
            const CassaLine &l = line();
            QByteArray body = lengthField("1325");
            body += lengthField(ascii(amountText(l.price * l.quantity)));
            body += lengthField(text(l.description, 29, false));
            body += lengthField(ascii(numberText(l.vat)));
            // The empty field keeps the later fields in their positions when there is no quantity
            // text.
            if (l.quantity > 1)
                body +=
                    lengthField(ascii(amountText(l.price) + QStringLiteral(" x ") + numberText(l.quantity)));
            else
                body += lengthField({});
            body += lengthField("0");
            sendRecord(body);
            if (l.discount != 0) {
                // Built now because the cursor moves on below. 2 x 10,00 at 10 % gives "2,00", the
                // gross 20,00 less the amount 18,00, and "10%".
                m_pending = lengthField("1327") +
                            lengthField(ascii(amountText(l.price * l.quantity - l.amount))) +
                            lengthField(ascii(numberText(l.discount) + QLatin1Char('%')));
                m_step = 3;
            }
            nextRow();
        } else {
            sendRecord(lengthField("1332"));
            m_step = 10;
        }
        break;
    case 3:
        sendPending(2);
        break;
    case 10:
        sendRecord(lengthField("1329") + lengthField(ascii(amountText(m_sale.tendered))) +
                  lengthField("CONTANTI"));
        m_step = 11;
        break;
    case 11:
        sendRecord(lengthField("1323"));
        m_step = 12;
        break;
    case 12:
        sendRecord(lengthField("912") + lengthField("1"));
        m_step = 13;
        break;
    default:
        finish();
        return false;
    }
    return state() == State::Running;
}

} // namespace cassa
