// The window's icon, drawn at start.
#pragma once

#include <QIcon>

QIcon FormIcon();
