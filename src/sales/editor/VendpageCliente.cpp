// The sales editor's checks of the document's customer, which the lines, the save and the prints
// ask before they go on.

#include "sales/editor/Vendpage.h"

#include "sales/editor/TestataDocumento.h"

bool TFVendPage::posizionaCliente()
{
    return posizionaAnagrafica("NUMCLI");
}

bool TFVendPage::clienteScelto()
{
    return !Testata->fieldByName("NUMCLI").asString().trimmed().isEmpty() && posizionaCliente();
}

bool TFVendPage::nessunCliente()
{
    return !ClienteOppureAvviso(clienteScelto());
}
