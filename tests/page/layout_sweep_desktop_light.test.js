// The layout sweep (layout_sweep.js): the desktop build in the light theme at every width.
"use strict";
require("./layout_sweep").sweep("desktop", "light");
