// The web addresses that the wizard shows and opens. Each is one constant; the string
// table builds its texts from them.
#pragma once

// The signing portal: its host name (named in texts) and its address (opened by links).
#define VANTREL_PORTAL_HOST "www.orvantasigned.com"
#define VANTREL_PORTAL_ADDRESS "https://" VANTREL_PORTAL_HOST

// The certificate authority that issues ACS Publisher IDs.
#define VANTREL_AUTHORITY_ADDRESS "https://www.verisign.com"
