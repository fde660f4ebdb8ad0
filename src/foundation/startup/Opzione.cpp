/*
 * Reads one configuration check box through a member pointer, null-checked twice.
 */
#include "foundation/startup/Opzione.h"

#include "foundation/startup/Config.h"

#include <QCheckBox>

bool opzione(QCheckBox *TFConfig::*box)
{
    return FConfig && (FConfig->*box) && (FConfig->*box)->isChecked();
}
