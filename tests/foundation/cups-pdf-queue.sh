#!/bin/sh
# Starts a private CUPS server with one queue writing PDF files (cups-pdf), for the test that
# prints through a real queue. Needs root and the packages cups and printer-driver-cups-pdf.
#   tests/foundation/cups-pdf-queue.sh [folder]     then: export CUPS_SERVER=<folder>/run/cups.sock
# The server listens only on its own socket, so the machine's printers are not touched.
set -eu
B="${1:-/tmp/zest-cups}"
mkdir -p "$B/root" "$B/spool/tmp" "$B/cache" "$B/state" "$B/log" "$B/run"
chmod 755 "$B"  # the filters run as an unprivileged user and read the spool
chmod 1777 "$B/spool/tmp"
cat > "$B/root/cupsd.conf" <<CONF
LogLevel warn
Listen $B/run/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
CONF
cat > "$B/root/cups-files.conf" <<CONF
SystemGroup root lpadmin
ServerRoot $B/root
RequestRoot $B/spool
CacheDir $B/cache
StateDir $B/state
TempDir $B/spool/tmp
AccessLog $B/log/access_log
ErrorLog $B/log/error_log
PageLog $B/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
CONF
/usr/sbin/cupsd -c "$B/root/cupsd.conf" -s "$B/root/cups-files.conf"
export CUPS_SERVER="$B/run/cups.sock"
for i in 1 2 3 4 5 6 7 8 9 10; do [ -S "$CUPS_SERVER" ] && break; sleep 1; done
lpadmin -p ZestPDF -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -o PageSize=A4
echo "export CUPS_SERVER=$CUPS_SERVER"
