// The layout sweep (layout_sweep.js): the web build in the light theme at every width.
"use strict";
require("./layout_sweep").sweep("web", "light");
