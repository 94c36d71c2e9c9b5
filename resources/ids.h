// The ledger of resource ids: every dialog template, control, menu, bitmap
// and icon id that the program's windows name, with its role. The .rc files
// and the C++ code both include it, so one number has one name.
#pragma once

// ---- Dialog templates ----
#define IDD_ABOUT 100              // the about box: two pictures, version text, web button
#define IDD_MAIN 111               // the main window: a pop-up tool window with caption and sizing frame
#define IDD_CHOICE 145             // a message with up to four buttons
#define IDD_FETCH_USER 164         // waits for a contact's status text or details
#define IDD_PASSWORD 171           // owner choice and password entry
#define IDD_TEXT 181               // shows or asks for one text
#define IDD_INPUT 184              // a one-line input with a prompt
#define IDD_CONFIRM 185            // a confirmation with a check box
#define IDD_ONLINE_ALERT 188       // "User %s is Online"
#define IDD_MISSING_APP 208        // an external application is not installed
#define IDD_CONNECTION_LOST 234    // the connection to the server was lost
#define IDD_STATUS_NOTICE 236      // a contact's status text with up to three buttons
#define IDD_FILE_CREATE 1536       // the file dialog with an extra "Create Dir" button
#define IDD_TIPS 1545              // the tip of the day
#define IDD_LINK_TEXT 1561         // a text with a web-link button
#define IDD_WARNING 1562           // a warning with a do-not-show-again check box
#define IDD_MENU_CONFIG 1641       // the menu configuration
#define IDD_MODE_CHOICE 1644       // simple or advanced mode
#define IDD_NET_MONITOR 1649       // the offer of the network-detection agent

// ---- Controls ----
#define IDC_ABOUT_PICTURES 1584    // about box: the band the two pictures sit above
#define IDC_ADVANCED_MODE 1000     // mode choice: advanced mode button
#define IDC_DONT_SHOW 1000         // warning: the do-not-show-again check box
#define IDC_TIP_AREA 1000          // tips: the white area of the tip
#define IDC_SIMPLE_MODE 1001       // mode choice: simple mode button
#define IDC_TIP_STARTUP 1001       // tips: show at start-up
#define IDC_TIP_NEXT 1002          // tips: the next tip
#define IDC_TAB 1020               // tab dialogs: the tab control
#define IDC_WEB 1023               // about box, missing app: the web button
#define IDC_CHOICE_2 1023          // choice: the second button (answers 2)
#define IDC_CHOICE_1 1024          // choice: the first button (answers 1)
#define IDC_TEXT 1025              // text dialog: the edit
#define IDC_CHOICE_TEXT 1025       // choice: the message
#define IDC_CHOICE_3 1026          // choice: the third button (answers 3)
#define IDC_CHOICE_4 1027          // choice: the fourth button (answers 4)
#define IDC_RECONNECT 1031         // password, connection lost: reconnect or save password
#define IDC_ANIMATION 1155         // fetch user: the animation
#define IDC_USER_NAME 1158         // password: the user name
#define IDC_PASSWORD 1159          // password: the password edit (8 characters)
#define IDC_CONFIRM_TEXT 1200      // confirmation: the text
#define IDC_INPUT_TEXT 1201        // input: the edit
#define IDC_INPUT_PROMPT 1202      // input: the prompt
#define IDC_ALERT_TEXT 1215        // on-line alert: the text
#define IDC_APP_NAME 1218          // missing app: the application's name
#define IDC_VERSION 1230           // about box: the version text
#define IDC_PROMPT 1232            // password: the prompt
#define IDC_PICTURE_FRAME 1239     // wizards: the frame of the side picture
#define IDC_STATUS_TEXT 1241       // status notice: the status text
#define IDC_BUTTON_LINE 1245       // wizards: the etched line above the buttons
#define IDC_TEXT_LABEL 1252        // text dialog: the label above the edit
#define IDC_DONT_SHOW_STATUS 1280  // status notice: the don't-show check box
#define IDC_FETCH_TEXT 1284        // fetch user: the text
#define IDC_NOVICE_REMINDER 1287   // mode choice: do not remind me
#define IDC_LINK 1313              // link text: the web-link button
#define IDC_LINK_TEXT 1314         // link text: the text
#define IDC_WARNING_TEXT 1321      // warning: the text
#define IDC_NOTICE 1323            // status notice: the notice
#define IDC_NOTICE_LABEL 1324      // status notice: the label
#define IDC_OWNER 1349             // password: the owner combo box
#define IDC_MODE_STATUS 1577       // mode choice: the coloured status line

// The application dialogs' buttons and fields beyond the shared ones above.
#define IDC_CONNECT_NOW 1          // connection lost: connect now (ends with 1)
#define IDC_CONNECT_LATER 3        // connection lost: later (ends with 3)
#define IDC_NETWORK_STATUS 4       // connection lost: the network-status help
#define IDC_STATUS_THIRD 3         // status notice: the third button (ends with 3)
#define IDC_MENU_LEFT 1000         // menu configuration: the left button opens the menus
#define IDC_MENU_NO_WARNING 1002   // menu configuration: do not show again
#define IDC_MENU_RIGHT 1003        // menu configuration: the right button opens the menus
#define IDC_MOUSE_SETTINGS 1003    // mode choice: the menu mouse-button settings
#define IDC_TIP_TEXT 1004          // tips: the tip itself

// ---- The main window (template IDD_MAIN) ----
#define IDC_MAIN_TABS 107          // main window: the tab container of the "All" and "Online" lists
#define IDC_MAIN_OWNER_LIST 108    // main window: the owner's one-row list
#define IDC_MAIN_STATUS 109        // main window: the status button
#define IDC_MAIN_MENU 1109         // main window: the menu button (frames of IDB_SEARCHING or IDB_CONNECTING)
#define IDC_MAIN_ADD_FIND 1110     // main window: the add/find button (pictures of IDB_MENU_BUTTON)
#define IDC_MAIN_RELAY 10          // main window: its hidden relay window

// ---- Menus ----
#define IDR_CONTACT_MENU 163       // the contact's pop-up menu (its first popup)
#define IDR_SYSTEM_MENU 165        // the main menu (its first popup)
#define IDR_MAIL_MENU 304          // a contact's mail submenu (its first popup)
// -- the popup menus' resources (menus.rc) --
#define IDR_HELP_MENU 165          // the help submenu (its first popup)
#define IDR_PHONE_MENU 239         // a contact's phone submenu (its first popup)
#define IDR_QUICK_DIAL_ROW 32904   // phone menu: the quick-dial popup's placeholder row

// ---- Bitmaps ----
#define IDB_TIP 105                // tips: the bulb beside the heading
#define IDB_ABOUT_FIRST 217        // about box: the first picture (8 bits, with palette)
#define IDB_ABOUT_SECOND 218       // about box: the second picture (8 bits, with palette)
#define IDB_TIPS_PICTURE 225       // tips: the banner under the heading (200 x 24, 8 bits)
#define IDB_REGISTRATION_SIDE 191  // registration wizard: the side picture (8 bits, with palette)
#define IDB_SEARCH_SIDE 242        // search and notify wizards: the side picture (8 bits, with palette)
#define IDB_SEARCHING 294          // the menu button's frames, 47 pixels each, played once
#define IDB_MENU_BUTTON 311        // the main window's add/find button, 74 pixels per picture
#define IDB_CONNECTING 325         // the menu button's frames, 47 pixels each, looping
#define IDB_MENU_STRIP 157         // the side strip of the menus (22 x 167, 16 colours)
#define IDB_SHARED_ICONS 159       // the shared image list: 103 pictures of 16 x 16, magenta mask
#define IDB_WEB_LINKS 160          // the menu-data library's web links: 16 x 16 each, magenta mask

// ---- Animations (frame strips: square pictures side by side) ----
#define IDA_WAITING 105            // played while a window waits for a server reply
#define IDA_FETCHING 121           // played while a window fetches a user's details

// ---- Icons ----
#define IDI_MAIN 128               // the program's icon

// ---- Dialog bases: the wizard's buttons and the framework's test forms ----
#define IDC_WIZARD_BACK 1137       // wizards: Back
#define IDC_WIZARD_NEXT 1138       // wizards: Next
#define IDD_TEST_DIALOG 3901       // test form: a plain dialog with a minimize box
#define IDD_TEST_TABS 3902         // test form: a tabbed dialog
#define IDD_TEST_PAGE 3903         // test form: a page with one edit (its own keys: Enter and Esc are its)
#define IDD_TEST_WIZARD 3904       // test form: a wizard with a side picture frame
#define IDD_TEST_CONFIRM 3905      // test form: a confirmation whose check box is shown
#define IDC_TEST_PAGE_EDIT 3910    // test page: the edit

// ---- Cursors ----
#define IDC_SPLIT_SIDE 30980       // a split bar between panes side by side
#define IDC_SPLIT_STACKED 30981    // a split bar between stacked panes

// ---- The send windows (message, URL, contact list) ----
#define IDD_SEND_MESSAGE 143       // the message send window
#define IDD_SEND_URL 152           // the URL send window
#define IDD_SEND_CONTACTS 1590     // the contact-list send window
#define IDC_SEND_TEXT 1025         // send windows: the text (a URL's description)
#define IDC_SEND 1102              // send windows: Send
#define IDC_SEND_NUMBER 1098       // send windows: the recipient's number
#define IDC_SEND_NICK 1099         // send windows: the recipient's nick
#define IDC_SEND_EMAIL 1100        // send windows: the recipient's e-mail
#define IDC_SEND_INFO 1101         // send windows: the information button
#define IDC_SEND_ANIMATION 1104    // send windows: played while a send waits
#define IDC_SEND_LATER 1311        // send windows: send later
#define IDC_SEND_OPTIONS_LINE 1308 // send windows: the top of the send-later option area
#define IDC_SEND_STATUS 1506       // request windows: the status line
#define IDC_RECIPIENT_BOX 1309     // multi-recipient: the recipient panel's frame and progress text
#define IDC_RECIPIENT_LIST 1301    // multi-recipient: the recipients
#define IDC_SEND_MORE 1306         // multi-recipient: the M button (the option area)
#define IDC_ALL_RECIPIENTS 1307    // multi-recipient: the all-recipients toggle
#define IDC_LATER_ONLINE 1287      // multi-recipient: send later, on-line only
#define IDC_LATER_ANYHOW 1288      // multi-recipient: send later, on-line or off-line
#define IDC_RETRY 1312             // multi-recipient: Retry the failed recipients
#define IDC_SEND_DIALOG 1116       // message: the message-dialog history
#define IDC_SEND_URL 1093          // URL: the address
#define IDC_CONTACTS_PICK 1468     // contact list: the contacts to choose from
#define IDC_CONTACTS_CHOSEN 1302   // contact list: the contacts to send
#define IDC_CONTACTS_ADD 1006      // contact list: Add
#define IDC_CONTACTS_REMOVE 1007   // contact list: Remove
// ---- The incoming-event window, its panes, the contact notices and status texts ----
#define IDD_URL_PANE 1                 // incoming pane: a URL
#define IDD_CONTACT_NOTICE 110         // the notice after an operation on a contact
#define IDD_INCOMING_EVENT 126         // the incoming-event window: header, pane frame, Next, Close
#define IDD_MESSAGE_PANE 139           // incoming pane: a message or system note
#define IDD_AUTH_REQUEST_PANE 140      // incoming pane: an authorization request
#define IDD_ADDED_YOU_PANE 148         // incoming pane: added you, asks to be added, future user registered
#define IDD_STATUS_MESSAGE 1546        // the reply text of Away, Occupied, DND and N/A
#define IDD_MAIL_WAITING_PANE 1560     // incoming pane: e-mail waiting, with the mailbox's headers
#define IDD_PAGER_MAIL_PANE 1565       // incoming pane: a pager or e-mail-feature message
#define IDD_CONTACTS_PANE 1591         // incoming pane: a received contact list
#define IDD_WEB_NOTICE_PANE 1606       // incoming pane: a broadcast with a link
#define IDD_EVENT_TEXT_PANE 1607       // incoming pane: any other event's history text, read-only
#define IDD_FREE_CHAT 1631             // the reply text of free for chat, with the chat room's name
#define IDR_PRESET_MENU 305            // the status texts' preset menu (its first popup)
#define IDC_ADDED_INFO 3               // added-you pane: the sender's details
#define IDC_NOTICE_CANCEL 3            // notice: Cancel (request layout)
#define IDC_CHAT_AUTO_JOIN 1000        // free chat: add requesting users to the chat room
#define IDC_CHAT_ROOM 1001             // free chat: the chat room's name
#define IDC_CHAT_GUIDE 1002            // free chat: the web guide
#define IDC_NOTICE_TEXT 1009           // notice: the text
#define IDC_NOTICE_OK 1010             // notice: OK (short layout)
#define IDC_NOTICE_REQUEST 1011        // notice: Request (request layout; the default button)
#define IDC_RECEIVED_CONTACTS 1014     // contacts pane: the received users
#define IDC_URL_VIEW 1024              // URL pane: View
#define IDC_MESSAGE_TEXT 1025          // message pane: the text
#define IDC_CONTACT_MESSAGE 1025       // contacts pane: Send Message
#define IDC_EVENT_TEXT 1025            // event text pane: the text
#define IDC_URL_DESCRIPTION 1026       // URL pane: the description
#define IDC_URL_ADD_LINK 1028          // URL pane: Add Link
#define IDC_URL_REPLY 1029             // URL pane: Reply
#define IDC_URL_FORWARD 1030           // URL pane: Forward
#define IDC_CONFIRM_CHECK 1031         // confirmation: the check box (hidden unless asked for)
#define IDC_URL_ADDRESS 1042           // URL pane: the address
#define IDC_NOTICE_REASON 1045         // notice: the reason (100 characters)
#define IDC_AUTH_REASON 1051           // authorization pane: the request's text
#define IDC_SENDER_EMAIL 1058          // incoming window: the sender's e-mail
#define IDC_SENDER_NUMBER 1060         // incoming window: the sender's number
#define IDC_SENDER_NICK 1061           // incoming window: the sender's nick
#define IDC_EVENT_DATE 1063            // incoming window: the date
#define IDC_EVENT_TIME 1065            // incoming window: the time
#define IDC_PANE_FRAME 1082            // incoming window: the frame of the pane, with its title
#define IDC_AUTH_ADD 1083              // authorization pane: Add
#define IDC_AUTH_DENY 1084             // authorization pane: Deny
#define IDC_AUTH_ALLOW 1085            // authorization pane: Allow
#define IDC_AUTH_IGNORE 1086           // authorization pane: to the ignore list
#define IDC_ADDED_ADD 1086             // added-you pane: Add to List
#define IDC_NEXT_EVENT 1088            // incoming window: Next
#define IDC_SENDER_DETAILS 1108        // incoming window: the sender's details ("?")
#define IDC_NOTICE_REASON_BOX 1112     // notice: the group box around the reason
#define IDC_MESSAGE_CHAT 1115          // message pane: Chat
#define IDC_ADDED_TEXT 1124            // added-you pane: the notice
#define IDC_MESSAGE_REPLY 1236         // message pane: Reply
#define IDC_STATUS_REPLY 1237          // status text: the reply (500 characters)
#define IDC_STATUS_LABEL 1242          // status text: the label above the reply
#define IDC_CHAT_LABEL 1244            // free chat: the label above the reply
#define IDC_MESSAGE_DIALOG 1267        // message pane: the sender's history
#define IDC_QUOTE_TO_ALL 1269          // message pane: a reply quoting the text
#define IDC_ACCEPT_URGENT 1287         // status text: accept urgent messages (Occupied, DND)
#define IDC_MAIL_DONT_CHECK 1287       // mail waiting pane: do not check the mail
#define IDC_START_MAIL 1298            // mail waiting pane: start the mail program
#define IDC_GATEWAY_HISTORY 1329       // pager pane: the owner's history
#define IDC_SEND_BY_MAIL 1330          // pager pane: mail to the sender
#define IDC_GATEWAY_TEXT 1331          // pager pane: the text
#define IDC_GATEWAY_INVITE 1332        // pager pane: invite the sender by mail
#define IDC_CHECK_MAIL 1333            // pager pane: check the mail
#define IDC_MAIL_SEND_PROGRAM 1341     // mail waiting pane: send the program to the header's sender
#define IDC_BROADCAST_LINK 1341        // broadcast pane: the link button
#define IDC_MAIL_HEADERS 1460          // mail waiting pane: the mailbox's headers
#define IDC_SEARCH_EMAIL 1463          // pager pane: search for an e-mail address
#define IDC_CONTACT_INFO 1472          // contacts pane: Information
#define IDC_CONTACT_ADD 1473           // contacts pane: Add to List
#define IDC_BROADCAST_TEXT 1477        // broadcast pane: the notice
#define IDC_STATUS_PRESETS 1541        // status text: the presets menu button
#define IDC_CHAT_PRESETS 1542          // free chat: the presets menu button
#define IDC_CHAT_REPLY 1543            // free chat: the reply (500 characters)
// ---- end of the incoming windows' block ----
