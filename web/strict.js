// Put before the module's script and the page's (one file): all of it in strict mode.
"use strict";
