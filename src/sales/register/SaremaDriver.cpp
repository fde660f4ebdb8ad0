/*
 * Rings up the sale one record per answer: step 0 opens it, step 1 waits for a reply and sends the
 * next line or the closing, and step 2 sends a line's discount in between. The closing moves to
 * step 10, which has no case here.
 */
#include "sales/register/SaremaDriver.h"

#include "sales/register/CassaText.h"

namespace cassa {

void SaremaDriver::work()
{
    switch (m_step) {
    case 0:
        openSale("a");
        break;
    case 1:
        if (!readReply())
            return;
        m_silent = 0;
        if (!walk()) {
            QByteArray closing;
            if (m_sale.calcResto)
                closing = ascii(wholeText(m_sale.tendered * 100)) + 'H';
            send(closing + "1T");
            m_step = 10;
        } else {
            const CassaLine &l = line();
            m_step = 1;
            if (l.amount > 0) {
                QByteArray item = '"' + text(l.description, -1, false, "\"") + '"';
                if (l.quantity != 1)
                    item += ascii(numberText(l.quantity)) + '*';
                // Amounts go in hundredths: a price of 1.5 is sent as 150 before the H.
                item += ascii(wholeText(l.price * 100)) + 'H' +
                        text(l.department.trimmed(), -1, false, "\"") + 'R';
                send(item);
                if (l.discount != 0) {
                    m_pending = ascii(numberText(l.discount)) + "*1M";
                    m_step = 2;
                }
            } else {
                send(ascii(wholeText(l.amount * 100)) + "H3M");
            }
            nextRow();
        }
        break;
    case 2:
        if (!readReply())
            return;
        sendPending(1);
        break;
    }
}

} // namespace cassa
