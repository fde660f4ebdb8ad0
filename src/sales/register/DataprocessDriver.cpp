/*
 * Sends a sale as numbered, checksummed frames: an opening record, one record per described row
 * with a discount record after it where needed, then the total. Each reply lets work() send one
 * more record, and the base class counts the replies after the total.
 */
#include "sales/register/DataprocessDriver.h"

#include "sales/register/CassaText.h"

#include <cmath>

namespace cassa {

QByteArray DataprocessDriver::frame(int seq, const QByteArray &record)
{
    // Sequence 0 with "V121700" has the byte sum 96 + 385 = 481, so the frame carries "00", the
    // record and "81".
    const QByteArray digits = ascii(QStringLiteral("%1").arg(seq % 100, 2, 10, QLatin1Char('0')));
    unsigned sum = 0;
    for (const char c : digits + record)
        sum += static_cast<unsigned char>(c);
    return STX + digits + record + ascii(QStringLiteral("%1").arg(sum % 100, 2, 10, QLatin1Char('0'))) + ETX;
}

void DataprocessDriver::sendRecord(const QByteArray &record)
{
    send(frame(m_seq, record));
    m_seq = (m_seq + 1) % 100;
}

// Runs inside readReply(), so the ACK leaves before the step sends its next record.
void DataprocessDriver::replyRead()
{
    if (m_reply.endsWith(ETX))
        send(QByteArray(1, ACK));
}

void DataprocessDriver::work()
{
    switch (m_step) {
    case 0:
        openSale("V121700");
        break;
    case 1:
        if (!readReply())
            return;
        if (!walk()) {
            sendRecord("V103600" + ascii(zeroPadded(m_sale.tendered * 100, 9)));
            m_step = 10;
        } else {
            const CassaLine &l = line();
            // Quantity 1 takes V1003, a fractional one V1005 and other whole ones V1004. The field
            // holds thousandths, so 1.5 becomes "0001500".
            QByteArray code = "V1004";
            if (l.quantity == 1)
                code = "V1003";
            else if (l.quantity != std::trunc(l.quantity))
                code = "V1005";
            sendRecord(code + "00" + '1' + QByteArray(39, '0') + text(l.description, 16, true) +
                      ascii(zeroPadded(l.quantity * 1000, 7)) + '1' + ascii(zeroPadded(l.price * 100, 9)) +
                      ascii(dept2(l.department)));
            // The cursor stays on a discounted row, because step 2 still reads its discount.
            if (l.discount > 0) {
                m_step = 2;
            } else {
                m_step = 1;
                nextRow();
            }
        }
        m_silent = 0;
        break;
    case 2:
        if (!readReply())
            return;
        sendRecord("V102300" + ascii(zeroPadded(line().discount * 100, 4)));
        m_step = 1;
        nextRow();
        break;
    }
}

} // namespace cassa
