# An account statement computed straight from the tables with dbfread, compared with the rows
# the program wrote into PRIMANOT. Arguments: DATI folder, C or F, code, opening balance,
# "DAL" and "AL" dates (dd/mm/yyyy), 1 when receipts are delivery notes.
# Prints the differences and exits 1 when there are any; prints the footer totals otherwise.
import os
import sys
from dbfread import DBF

dati, lato, codice, apertura, dal, al, buoni = sys.argv[1:8]
cliente = lato == 'C'
apertura = float(apertura)


def tabella(nome):
    for f in os.listdir(dati):
        if f.upper() == nome + '.DBF':
            return list(DBF(os.path.join(dati, f), encoding='cp1252', char_decode_errors='strict'))
    raise SystemExit('missing ' + nome)


def chiave_testo(t):
    d, m, y = t.split('/')
    return '%04d%02d%02d' % (int(y), int(m), int(d))


def data(v):
    return v.strftime('%d/%m/%Y') if v else ''


def chiave(v):
    return v.strftime('%Y%m%d') if v else '10000000'


def testo(v):
    if v is None:
        return ''
    if isinstance(v, float) and v.is_integer():
        v = int(v)
    return str(v).rstrip()


kdal, kal = chiave_testo(dal), chiave_testo(al)
if kdal > kal:
    dal, kdal = al, kal
tot = {'od': apertura if cliente else 0.0, 'oc': 0.0 if cliente else apertura, 'pd': 0.0, 'pc': 0.0}
righe = []


def mov(desc, dt, k, d, c):
    if k < kdal:
        tot['od'] += d or 0
        tot['oc'] += c or 0
    elif k <= kal:
        tot['pd'] += d or 0
        tot['pc'] += c or 0
        righe.append([desc, dt, k, d, c])


def rate(r):
    n = 1 + sum(1 for k in (2, 3, 4) if r['LRATA%d' % k])
    for k in range(1, n + 1):
        if r['SRATA%d' % k] and r['DRATA%d' % k]:
            yield k, n, r['DRATA%d' % k], r['PRATA%d' % k] or 0.0


if cliente:
    for r in tabella('VENDITE'):
        if testo(r['NUMCLI']) != codice:
            continue
        num = testo(r['NUMFAT']) + testo(r['SUFFISSO'])
        if r['TIPO'] == 'N':
            a = -(r['PRATA1'] or 0.0)
            mov("Nota d'Accredito N° " + num, data(r['DRATA1']), chiave(r['DRATA1']), a, a if r['SRATA1'] else None)
            continue
        mov('Fattura N° ' + num, testo(r['DATAFAT']), testo(r['MYDATA']), r['TOTALE'] or 0.0, None)
        for k, n, d, a in rate(r):
            mov('%s [%d/%d] rel. Fattura N° %s' % (testo(r['PAGAMENTO']), k, n, num), data(d), chiave(d), None, a)
    voce = 'BUONO DI CONSEGNA N° ' if buoni == '1' else 'RICEVUTA FISCALE N° '
    for r in tabella('RICEVUTE'):
        if testo(r['NUMCLI']) == codice:
            mov(voce + testo(r['NUMERO']), testo(r['DATA']), testo(r['MYDATA']), r['TOTALE'] or 0.0, None)
else:
    for r in tabella('ACQUISTI'):
        if testo(r['NUMFOR']) != codice:
            continue
        if r['TIPO'] == 'R':
            a = -(r['PRATA1'] or 0.0)
            mov('Reso Merce N° ' + testo(r['NUMFAT']), data(r['DRATA1']), chiave(r['DRATA1']), a, a)
            continue
        num = testo(r['NUMERO'])
        mov('Fattura N° ' + num, testo(r['DATAFAT']), testo(r['MYDATA']), None, r['TOTALE'] or 0.0)
        for k, n, d, a in rate(r):
            mov('%s [%d/%d] rel. Fatt. N° %s' % (testo(r['PAGAMENTO']), k, n, num), data(d), chiave(d), a, None)
for r in tabella('ACCONTI'):
    if testo(r['NUMCLI']) == codice and (r['ACCONTO'] or 0) != 0:
        a = r['ACCONTO']
        mov(testo(r['COMMENTO']), testo(r['DATA']), testo(r['MYDATA']), None if cliente else a, a if cliente else None)

righe.append(['PARZIALI PRIMA DEL ' + dal, '', '10000000', tot['od'], tot['oc']])
righe.append(['PARZIALI DAL %s AL %s' % (dal, al), '', '30000000', tot['pd'], tot['pc']])
righe.sort(key=lambda r: r[2])  # stable: one date keeps the order written
saldo = 0.0
for r in righe:
    if r[2] == '30000000':
        saldo = 0.0
    saldo += (r[3] or 0) - (r[4] or 0)
    r.append(saldo)


def arrotonda(v):
    return None if v is None else round(v, 2)


atteso = [(r[0], r[1], r[2], arrotonda(r[3]), arrotonda(r[4]), arrotonda(r[5])) for r in righe]
scritte = sorted(tabella('PRIMANOT'), key=lambda r: r['MYDATA'])
letto = [(testo(r['DESCRIZION']), testo(r['DATA']), testo(r['MYDATA']), arrotonda(r['BANK0U']),
          arrotonda(r['BANK0E']), arrotonda(r['BANK1E'])) for r in scritte]
if atteso != letto:
    for i in range(max(len(atteso), len(letto))):
        a = atteso[i] if i < len(atteso) else None
        b = letto[i] if i < len(letto) else None
        if a != b:
            print('row', i, 'expected', a, 'written', b)
    sys.exit(1)
print('%.2f %.2f %d' % (tot['od'] + tot['pd'], tot['oc'] + tot['pc'], len(righe)))
