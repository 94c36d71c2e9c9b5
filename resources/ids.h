// The ledger of resource ids: every dialog template, control, menu, bitmap,
// icon, menu command and string id that the program's windows name, with its
// role. The .rc files and the C++ code both include it, so one number has
// one name.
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

// ---- Menu commands (each caption is the string of the same id) ----
#define ID_ONLINE_ALERT                 32846  // "Online Alert"
#define ID_ACCESS_FILE_SERVER           32847  // "Access To File Server"
#define ID_AUTO_ACCEPT_CHAT             32848  // "Auto Accept Chat"
#define ID_AUTO_ADD_URL                 32849  // "Auto Add URL"
#define ID_AUTO_RECEIVE_FILE            32850  // "Auto Receive File"
#define ID_HELP_NEWS                    32864  // "News"
#define ID_HELP_CONTENTS                32869  // "Help"
#define ID_HELP_INTRODUCTION            32870  // "Introduction"
#define ID_HELP_ABOUT                   32871  // "About ZEL"
#define ID_HELP_TIP_OF_THE_DAY          32873  // "Tip of the Day"
#define ID_AWAY_TO_USER                 32874  // "Away To User"
#define ID_CONTACT_LIST_POPUP           32887  // "Contact List Popup"
#define ID_ACCEPT_IN_DND                32888  // "Accept In DND"
#define ID_ACCEPT_IN_AWAY               32889  // "Accept In Away"
#define ID_HELP_SHOW_ALL_WARNINGS       32890  // "Show All Warnings Again"
#define ID_HELP_QUESTIONS               32895  // "Questions and Answers"
#define ID_HELP_TRAINING                32896  // "Training and Support"
#define ID_INVISIBLE_TO_USER            32899  // "Invisible To User"
#define ID_PHONE_BOOK_DIALER            32900  // "Phone Book and Dialer"
#define ID_PHONE_CALL_REQUEST           32901  // "Phone Call Request"
#define ID_VISIBLE_TO_USER              32903  // "Visible To User"
#define ID_EDIT_PHONE_NUMBERS           32905  // "Edit Phone Numbers"
#define ID_ACCEPT_IN_OCCUPIED           32906  // "Accept In Occupied"
#define ID_SEND_EMAIL                   32907  // "Send E-mail"
#define ID_SEND_EMAIL_WITH_NOTICE       32908  // "Send E-mail with Notice"
#define ID_CHECK_MAIL                   32909  // "Check Mail"
#define ID_HELP_ANNOUNCEMENTS           32924  // "Announcements"
#define ID_SOUND_EVENTS                 32926  // "Sound Events"
#define ID_ACCEPT_IN_NA                 33133  // "Accept In N/A"
#define ID_HELP_USERS_TIPS              33134  // "Users' Tips"
#define ID_HELP_BUY_MANUAL              33136  // "Buy the Manual"
#define ID_PHONE_WEB_GUIDE              33137  // "Phone Web Guide"
#define ID_FIRST_SWITCH_OWNER           33348  // switch to owner i: FIRST + i
#define ID_LAST_SWITCH_OWNER            33448  // the last switch command (101 owners)
#define ID_FIRST_UNREGISTER_OWNER       33458  // unregister owner i: FIRST + i
#define ID_LAST_UNREGISTER_OWNER        33558  // the last unregister command
#define ID_CONTACT_MESSAGE              61204  // "Message"
#define ID_CONTACT_URL                  61205  // "Web Address (URL)"
#define ID_CONTACT_EMAIL                61206  // "E-mail"
#define ID_CONTACT_HOME_PAGE            61207  // "Home Page"
#define ID_CONTACT_FILE                 61208  // "File"
#define ID_CONTACT_OPTIONS              61209  // "Options"
#define ID_CONTACT_DETAILS              61210  // "User Details"
#define ID_CONTACT_EXTERNAL_APPS        61211  // "External Applications"
#define ID_CONTACT_DELETE               61212  // "Delete"
#define ID_CONTACT_RENAME               61213  // "Rename"
#define ID_CONTACT_CHAT                 61214  // "Chat Request"
#define ID_ADD_TO_CONTACT_LIST          61215  // "Add to contact list"
#define ID_ADD_TO_ADDRESS_BOOK          61216  // "Add to address book"
#define ID_FIND_ADD_USERS               61217  // "Find and Add Users"
#define ID_PREFERENCES                  61218  // "Preferences"
#define ID_MY_DETAILS                   61219  // "My Details"
#define ID_CONTACT_RECEIVE_EVENT        61220  // "Receive Event"
#define ID_CONTACT_HISTORY              61221  // "History"
#define ID_ASK_AUTHORIZATION_AGAIN      61222  // "Ask for Authorization Again"
#define ID_EXIT                         61223  // "Exit"
#define ID_CONNECT                      61224  // "Connect"
#define ID_OWNER_RECEIVE_EVENT          61225  // "Receive Event"
#define ID_OWNER_HISTORY                61226  // "History"
#define ID_OWNER_SEND_PROGRAM           61227  // "Send ZEL to a Friend"
#define ID_WEB_HOME_PAGE                61228  // "ZEL Home Page"
#define ID_WEB_NEWS                     61229  // "ZEL News"
#define ID_WEB_BULLETIN_BOARD           61230  // "Bulletin Board"
#define ID_HELP_HEADING                 61232  // "Help"
#define ID_RECEIVED_LINKS               61238  // "Received Links"
#define ID_SLEEP_MODE                   61249  // "Sleep Mode"
#define ID_ROW_ADD_TO_ADDRESS_BOOK      61250  // "Add to address book"
#define ID_ADVANCED_SEARCH              61251  // "Advanced Search"
#define ID_OTHER_APPS                   61259  // "Other Applications"
#define ID_CONTACT_SEND_PROGRAM         61298  // "Send ZEL to a Friend"
#define ID_ADDRESS_BOOK                 61299  // "Address Book"
#define ID_NEW_FOLDER                   61300  // "New Folder"
#define ID_SEND_HOME_PAGE_ADDRESS       61301  // "Send My Home Page Address"
#define ID_SEND_HEADING                 61341  // "Send"
#define ID_DISCONNECT                   61342  // "Disconnect"
#define ID_VIEW_URL                     61357  // "View URL"
#define ID_ADD_TO_BOOKMARK              61358  // "Add to Bookmark"
#define ID_COPY                         61379  // "Copy"
#define ID_STOP_FLOATING_CONTACT        61383  // "Stop Floating This Contact"
#define ID_STOP_ALL_FLOATING            61387  // "Stop All Floating Windows"
#define ID_FLOAT_CONTACT                61388  // "Float This Contact"
#define ID_PAGER_HEADING                61392  // "Paging Service"
#define ID_VIEW_MY_HOME_PAGE            61393  // "View My Home Page"
#define ID_RECEIVED_FILES               61394  // "Received Files Folder"
#define ID_WEB_HEADING                  61395  // "Web"
#define ID_VIEW_HEADING                 61396  // "View"
#define ID_READ_AWAY                    61399  // "Read Away Message"
#define ID_SHOW_SAVED_DIRECTORY         61402  // "Show Saved Directory"
#define ID_GLOBAL_ALERTS_HEADING        61419  // "Global Alerts"
#define ID_ACCEPT_HEADING               61420  // "Accept"
#define ID_ONLINE_STATUS_HEADING        61421  // "Online Status"
#define ID_STATUS_ONLINE                61422  // "Online"
#define ID_STATUS_OFFLINE               61423  // "Offline"
#define ID_STATUS_AWAY                  61424  // "Away"
#define ID_STATUS_DND                   61425  // "DND"
#define ID_STATUS_INVISIBLE             61426  // "Invisible"
#define ID_WINDOWS_HEADING              61427  // "Windows"
#define ID_OPEN_LIST_ON_EVENTS          61428  // "Open Contact List on Events"
#define ID_AUTO_HIDE                    61429  // "Auto Hide"
#define ID_ALWAYS_ON_TOP                61430  // "Always on Top"
#define ID_MINIMIZE                     61431  // "Minimize"
#define ID_OPEN_CONTACT_LIST            61434  // "Open Contact List"
#define ID_RECEIVE_WAITING_EVENT        61435  // "Receive Waiting Event"
#define ID_READ_OCCUPIED                61436  // "Read Occupied Message"
#define ID_STOP_FLOATING                61463  // "Stop Floating"
#define ID_ADD_TO_IGNORE_LIST           61470  // "Move to Ignore List"
#define ID_TAKE_OFF_IGNORE_LIST         61473  // "Take off Ignore List"
#define ID_FLOAT_MY_STATUS              61482  // "Float My Status"
#define ID_WEB_NETWORK_STATUS           61541  // "Network Status"
#define ID_OTHER_APPS_HEADING           61544  // "Also Supported"
#define ID_INSTALLED_APPS_HEADING       61545  // "Installed"
#define ID_STOP_FLOATING_MY_STATUS      61549  // "Stop Floating My Status"
#define ID_PLAY_SOUNDS                  61555  // "Play Sounds"
#define ID_PROGRAM_HEADING              61568  // "ZEL"
#define ID_CONNECT_ITEM                 61571  // "Connect"
#define ID_SECURITY                     61572  // "Security"
#define ID_EXIT_HEADING                 61573  // "Exit"
#define ID_LINE_HEADING                 61574  // a heading drawn as a plain line, without text
#define ID_SETTINGS_HEADING             61586  // "My Settings"
#define ID_CHECK_MAIL_ITEM              61594  // "Check Mail"
#define ID_STATUS_HEADING               61596  // "Status"
#define ID_CONTACT_CONTACTS             61597  // "Contacts"
#define ID_RANDOM_CHAT_ITEM             61598  // "Random Chat Partner"
#define ID_ADD_TO_INVISIBLE_LIST        61634  // "Add to Invisible List"
#define ID_ADD_TO_VISIBLE_LIST          61639  // "Add to Visible List"
#define ID_TAKE_OFF_INVISIBLE_LIST      61641  // "Take off Invisible List"
#define ID_TAKE_OFF_VISIBLE_LIST        61642  // "Take off Visible List"
#define ID_CONTACT_PHONE                61643  // "Phone"
#define ID_INVITE_HEADING               61653  // "Invite"
#define ID_READ_DND                     61663  // "Read DND Message"
#define ID_READ_NA                      61664  // "Read N/A Message"
#define ID_AUTOMATIC_HEADING            61667  // "Automatic"
#define ID_STATUS_OCCUPIED              61670  // "Occupied"
#define ID_STATUS_NA                    61671  // "N/A"
#define ID_REPLY                        61691  // "Reply"
#define ID_REPLY_TO_ALL                 61692  // "Reply to All"
#define ID_STATUS_FREE_FOR_CHAT         61704  // "Free For Chat"
#define ID_READ_FREE_FOR_CHAT           61711  // "Read Free For Chat Message"
#define ID_SIMPLE_MODE                  61725  // "Switch to Simple Mode"
#define ID_ADVANCED_MODE                61726  // "Switch to Advanced Mode"
#define ID_NETWORK_HEADING              61744  // "Network Registration"
#define ID_COMPUTER_HEADING             61745  // "This Computer"
#define ID_RANDOM_CHAT_PREFS            61749  // "Random Chat Partner"
#define ID_REGISTRATION_DETAILS         61750  // "My Registration Details"
#define ID_ADD_EXISTING_OWNER           61751  // "Add a User with an Existing Number"
#define ID_UNREGISTER_OWNER             61752  // "Unregister a Number"
#define ID_SWITCH_OWNER                 61753  // "Change User"
#define ID_REMOVE_OWNER                 61754  // "Remove a Number from This Computer"
#define ID_ADD_NEW_OWNER                61755  // "Add a User with a New Number"
#define ID_WINDOWS_AND_EVENTS           61756  // "Windows and Events"
#define ID_GLOBAL_SEARCH                61773  // "Global Search"
#define ID_RANDOM_CHAT_SEARCH           61774  // "Random Chat Partner"
#define ID_WHITE_PAGES                  61775  // "White Pages"
#define ID_PUBLIC_CHAT_ROOMS            61776  // "Public Chat Rooms"
#define ID_USERS_LISTS                  61777  // "Users' Lists"
#define ID_OTHER_DIRECTORIES            61778  // "Search on Other Servers"
#define ID_MAIL_GATEWAY_HELP            61780  // "Messaging Help"
#define ID_PAGER_HELP                   61781  // "Paging Service Help"
#define ID_REMIND_NOW                   61782  // "Remind Now"
#define ID_SHOW_AS_DIALOG               61788  // "Show as a Dialog"
#define ID_MY_DETAILS_HEADING           61792  // "My Details"
#define ID_USER_ALERTS_HEADING          61805  // "User Alerts"
#define ID_OTHER_WEB_DIRECTORIES        61812  // "Other Web Directories"
#define ID_WEB_DIRECTORY_MAIN_PAGE      61813  // "Web Directory Main Page"
#define ID_MY_WHITE_PAGES               61814  // "My White Pages Listing"
#define ID_MY_WEB_DIRECTORY             61815  // "My Web Directory Listing"
#define ID_ROW_SIMPLE_MODE              61816  // "Switch to Simple Mode"
#define ID_ROW_ADVANCED_MODE            61817  // "Switch to Advanced Mode"
#define ID_WEB_HELP_HEADING             61827  // "Web, Help and Tutorials"
#define ID_RANDOM_CHAT_INVITE           61828  // "Random Chat Partner"

// ---- Strings (box texts and captions, labels, button texts) ----
#define IDS_STATE_ONLINE                61233  // "Online"
#define IDS_STATE_OFFLINE               61234  // "Offline"
#define IDS_STATE_AWAY                  61235  // "Away"
#define IDS_STATE_REGISTERING           61236  // "Registering"
#define IDS_STATE_CONNECTING            61237  // "Connecting..."
#define IDS_SEND_CONNECTION_LOST        61239  // "The connection to the server was lost."
#define IDS_SEND_NO_DATABASE            61241  // "The server cannot reach its database right now."
#define IDS_SEND_NOT_CONNECTED          61243  // "You are not connected to the network."
#define IDS_SLEEP_MODE_CAPTION          61252  // "Sleep Mode"
#define IDS_SLEEP_MODE_TEXT             61253  // "In sleep mode ZEL closes and starts again when an..."
#define IDS_END_SESSION_CAPTION         61254  // "End the Session"
#define IDS_TIPS_NO_FILE                61256  // "There is no tips file. New tips come from the ser..."
#define IDS_TIPS_FILE_UNREADABLE        61257  // "The tips file could not be read. The tips start a..."
#define IDS_TIPS_HEADING                61258  // "Did you know..."
#define IDS_BROWSER_FAILED              61263  // "The web browser could not be started. Please chec..."
#define IDS_PANE_DISCONNECTED_TEXT      61288  // "You were disconnected after this request arrived."
#define IDS_PANE_DISCONNECTED           61289  // "Disconnected"
#define IDS_PANE_REQUESTER_GONE_TEXT    61292  // "The requester is disconnected."
#define IDS_PANE_REQUESTER_GONE         61293  // "Requester Disconnected"
#define IDS_PANE_CANCELLED_TEXT         61294  // "The requester cancelled the request."
#define IDS_PANE_CANCELLED              61295  // "Request Cancelled"
#define IDS_SEND_NO_DIRECT_CONNECTION   61304  // "A direct connection to the recipient could not be..."
#define IDS_SEND_RECIPIENT_OFFLINE      61305  // "The recipient is offline."
#define IDS_SEND_CONFIRM_CANCEL         61306  // "Are you sure you want to cancel this %s?"
#define IDS_SEND_ONLINE_BUTTON          61307  // "Send Online %s"
#define IDS_SEND_OFFLINE_BUTTON         61308  // "Send Offline %s"
#define IDS_SEND_BOTH_FIREWALLED        61309  // "Both sides are behind firewalls. Use a SOCKS prox..."
#define IDS_PANE_DECLINED               61310  // "Request Declined"
#define IDS_PANE_DECLINED_AWAY_TEXT     61311  // "The request came while you were away and was decl..."
#define IDS_NOTICE_ADDED_TO_LIST        61315  // "%s was added to your contact list."
#define IDS_NOTICE_ALREADY_ON_LIST      61316  // "%s is already on your contact list."
#define IDS_NOTICE_ADDED_TO_BOOK        61317  // "%s was added to your address book."
#define IDS_NOTICE_ALREADY_IN_BOOK      61318  // "%s is already in your address book."
#define IDS_NOTICE_ADD_TO_BOOK_CAPTION  61319  // "Add a User to the Address Book"
#define IDS_NOTICE_ADD_TO_LIST_CAPTION  61320  // "Add a User to the Contact List"
#define IDS_NOTICE_NEEDS_AUTHORIZATION  61321  // "%s cannot be added to your contact list yet: %s m..."
#define IDS_NOTICE_REFUSED              61322  // "%s refused to be added to your contact list. Ente..."
#define IDS_NOTICE_RESEND_CAPTION       61323  // "Resend Request For Authorization From User"
#define IDS_NOTICE_FUTURE_USER          61324  // "%s is on your future users list. You will be told..."
#define IDS_NOTICE_FUTURE_USER_CAPTION  61325  // "A Future User Was Added"
#define IDS_NOTICE_REQUEST_SENT         61326  // "Request sent for user's authorization to add him/..."
#define IDS_NOTICE_REQUEST_SENT_CAPTION 61327  // "Request For Authorization was sent"
#define IDS_SEND_DECLINED               61337  // "The recipient declined your request"
#define IDS_SEND_NO_REASON              61338  // "No reason was given."
#define IDS_DENY_CAPTION                61355  // "Deny Authorization"
#define IDS_DENY_PROMPT                 61356  // "The reason (it may stay empty):"
#define IDS_DELETE_USER_CAPTION         61363  // "Delete User"
#define IDS_DELETE_USER_TEXT            61364  // "Delete this user from your contact list?"
#define IDS_NOTICE_REMOVE_CAPTION       61389  // "Request to Remove User !"
#define IDS_NOTICE_REMOVE_DECLINED      61390  // "%s declined your request to be put on his or her..."
#define IDS_SEND_SUFFIX_AWAY            61391  // " (User is Away)"
#define IDS_DELETE_USER_HISTORY         61398  // "Also delete his history"
#define IDS_FETCH_AWAY_TEXT             61400  // "Retrieving the user's away message..."
#define IDS_FETCH_AWAY_CAPTION          61401  // "Away Message"
#define IDS_SEND_ALL_LATER_BUTTON       61409  // "Send To All Recipients %s Later"
#define IDS_SEND_LATER_BUTTON           61410  // "Send %s Later"
#define IDS_SEND_ALL_BUTTON             61411  // "Send To All Recipients %s"
#define IDS_NO_RECIPIENTS_TEXT          61412  // "Please choose the recipients first."
#define IDS_NO_RECIPIENTS               61413  // "No Recipients"
#define IDS_LATER_ONLINE_WARNING_TEXT   61432  // "Recipients outside your contact list cannot be re..."
#define IDS_LATER_ONLINE_WARNING        61433  // "Send Later - Online, Warning"
#define IDS_LATER_ONLINE                61437  // "Send Later - Online"
#define IDS_LATER_ONLINE_TEXT           61438  // "The event waits in the outbox until the user is o..."
#define IDS_LATER_ANYHOW                61439  // "Send Later"
#define IDS_LATER_ANYHOW_TEXT           61440  // "The event waits in the outbox and goes to the use..."
#define IDS_LEAVE_MESSAGE               61441  // "Leave a Message"
#define IDS_AWAY_REPLY_LABEL            61442  // "Away message:"
#define IDS_SEND_AWAY_NOTE              61443  // "The user is away and may not read your event soon."
#define IDS_USER_AWAY_CAPTION           61444  // "User %s is Away"
#define IDS_URGENT                      61445  // "Urgent"
#define IDS_OCCUPIED_REPLY_LABEL        61446  // "Occupied message:"
#define IDS_SEND_OCCUPIED_NOTE          61447  // "The user is occupied and did not accept your event."
#define IDS_USER_OCCUPIED_CAPTION       61448  // "User %s is Occupied"
#define IDS_SEND_TO_CONTACT_LIST        61449  // "Send To Contact List"
#define IDS_SEND_SUFFIX_OCCUPIED        61450  // " (User is Occupied)"
#define IDS_STATE_OCCUPIED              61451  // "Occupied"
#define IDS_STATE_INVISIBLE             61452  // "Invisible"
#define IDS_PANE_DECLINED_OCCUPIED      61453  // "Request Declined While Occupied"
#define IDS_PANE_DECLINED_OCCUPIED_TEXT 61454  // "The request came while you were occupied and was..."
#define IDS_OCCUPIED_REPLY_PROMPT       61457  // "Users who contact you while you are occupied get..."
#define IDS_OCCUPIED_REPLY_CAPTION      61458  // "Occupied Message"
#define IDS_FETCH_OCCUPIED_CAPTION      61459  // "Occupied Message"
#define IDS_FETCH_OCCUPIED_TEXT         61460  // "Retrieving the user's occupied message..."
#define IDS_FETCH_AWAY_LABEL            61461  // "The user is away and left this message:"
#define IDS_FETCH_OCCUPIED_LABEL        61462  // "The user is occupied and left this message:"
#define IDS_NOTICE_IGNORED_CAPTION      61466  // "User Added to the Ignore List"
#define IDS_NOTICE_ALREADY_IGNORED      61467  // "The user is already on your ignore list."
#define IDS_NOTICE_IGNORED              61468  // "The user was added to your ignore list: his or he..."
#define IDS_SEND_DND_NOTE               61469  // "The user does not want to be disturbed and did no..."
#define IDS_NOTICE_INVISIBLE_CAPTION    61471  // "User Added to the Invisible List"
#define IDS_NOTICE_ALREADY_INVISIBLE    61472  // "The user is already on your invisible list."
#define IDS_NOTICE_INVISIBLE            61500  // "The user was added to your invisible list."
#define IDS_PASSWORD_CAPTION            61506  // "Password"
#define IDS_PASSWORD_PROMPT             61507  // "Enter your password:"
#define IDS_END_SESSION_TEXT            61511  // "There are unread events waiting for you. End the..."
#define IDS_SLEEP_MODE_UNREAD_TEXT      61514  // "There are unread events waiting for you. Go to sl..."
#define IDS_AWAY_REPLY_CAPTION          61519  // "Away"
#define IDS_AWAY_REPLY_PROMPT           61520  // "While you are away, users who send you messages g..."
#define IDS_DND_REPLY_NOTE              61521  // "While you do not want to be disturbed, messages w..."
#define IDS_DND_REPLY_TITLE             61522  // "Do Not Disturb"
#define IDS_NOTICE_PRIVACY_CAPTION      61556  // "Privacy - User's authorization is required"
#define IDS_MORE_EVENTS_CAPTION         61566  // "More Events Arrived"
#define IDS_MORE_EVENTS_TEXT            61567  // "More events arrived from this user. Press Next to..."
#define IDS_NOTICE_VISIBLE              61635  // "The user was added to your visible list."
#define IDS_NOTICE_VISIBLE_CAPTION      61636  // "User Added to the Visible List"
#define IDS_NOTICE_ALREADY_VISIBLE      61637  // "The user is already on your visible list."
#define IDS_SEND_WAITING                61655  // "Waiting for the reply..."
#define IDS_SEND_READY                  61656  // "Ready"
#define IDS_OWNER_ROW_TIP               61657  // "Your own status and details"
#define IDS_MENU_BUTTON_TIP             61658  // "Main menu"
#define IDS_OWNER_LIMIT_TEXT            61659  // "No more users can be added on this computer. Plea..."
#define IDS_OWNER_LIMIT_CAPTION         61660  // "Users on This Computer"
#define IDS_STATE_DND                   61665  // "Do Not Disturb"
#define IDS_STATE_NA                    61666  // "N/A"
#define IDS_SEND_SUFFIX_DND             61668  // " (User is in Do Not Disturb)"
#define IDS_SEND_SUFFIX_NA              61669  // " (User is Not Available)"
#define IDS_SEND_NA_NOTE                61672  // "The user is not available and may not read your e..."
#define IDS_NA_REPLY_LABEL              61673  // "N/A message:"
#define IDS_USER_NA_CAPTION             61674  // "User %s is Not Available"
#define IDS_DND_REPLY_CAPTION           61675  // "Do Not Disturb Message"
#define IDS_DND_REPLY_PROMPT            61676  // "Users who contact you while you do not want to be..."
#define IDS_NA_REPLY_CAPTION            61677  // "N/A Message"
#define IDS_NA_REPLY_PROMPT             61678  // "Users who contact you while you are not available..."
#define IDS_FETCH_NA_LABEL              61679  // "The user is not available and left this message:"
#define IDS_FETCH_DND_LABEL             61680  // "The user does not want to be disturbed and left t..."
#define IDS_DND_REPLY_LABEL             61681  // "DND message:"
#define IDS_USER_DND_CAPTION            61682  // "User %s does not want to be Disturbed"
#define IDS_NOTICE_UNINVISIBLE_CAPTION  61687  // "User Removed From The Invisible List"
#define IDS_NOTICE_UNVISIBLE_CAPTION    61688  // "User Removed From The Visible List"
#define IDS_NOTICE_UNINVISIBLE          61689  // "The user was removed from your invisible list."
#define IDS_NOTICE_UNVISIBLE            61690  // "The user was removed from your visible list."
#define IDS_NOTICE_INVISIBLE_LIST       61698  // "Invisible List"
#define IDS_NOTICE_VISIBLE_LIST         61699  // "Visible List"
#define IDS_NOTICE_SELF_INVISIBLE       61700  // "You cannot put yourself on your invisible list."
#define IDS_NOTICE_SELF_VISIBLE         61701  // "You cannot put yourself on your visible list."
#define IDS_NOTICE_SELF_IGNORED         61702  // "You cannot put yourself on your ignore list."
#define IDS_NOTICE_IGNORE_LIST          61703  // "Ignore List"
#define IDS_PANE_DECLINED_NA_TEXT       61706  // "The request came while you were not available and..."
#define IDS_STATE_FREE_FOR_CHAT         61710  // "Free For Chat"
#define IDS_CHAT_REPLY_CAPTION          61712  // "Free For Chat Message"
#define IDS_CHAT_REPLY_PROMPT           61713  // "Users who ask you to chat get this message:"
#define IDS_CHAT_REPLY_LABEL            61714  // "Free for chat message:"
#define IDS_FETCH_CHAT_LABEL            61715  // "The user is free for chat and left this message:"
#define IDS_USER_CHAT_CAPTION           61716  // "User %s is Free For Chat"
#define IDS_NA_REPLY_TITLE              61717  // "Not Available"
#define IDS_NA_REPLY_NOTE               61718  // "While you are not available, users who send you m..."
#define IDS_OCCUPIED_REPLY_TITLE        61719  // "Occupied"
#define IDS_OCCUPIED_REPLY_NOTE         61720  // "While you are occupied, messages wait until you c..."
#define IDS_SEND_CONNECTING             61739  // "Connecting..."
#define IDS_NOTICE_OWNED_LIST           61742  // "%s cannot be added: %s owns this contact list."
#define IDS_PANE_DECLINED_DND_TEXT      61779  // "The request came while you did not want to be dis..."
#define IDS_IGNORE_REQUEST_CAPTION      61789  // "Authorization Request"
#define IDS_IGNORE_REQUEST_TEXT         61790  // "The requester will get no answer to the request...."
#define IDS_DND_REPLY_LABEL_SEND        61796  // "Do not disturb message:"
#define IDS_USER_DND_CAPTION_SEND       61797  // "User %s Does Not Want To Be Disturbed"
#define IDS_EDIT_PRESETS                61801  // "Edit Presets..."
#define IDS_ADVANCED_MODE_STATUS        61806  // "You are working in the advanced mode."
#define IDS_SIMPLE_MODE_STATUS          61807  // "You are working in the simple mode."
#define IDS_SEND_OLD_CLIENTS_OFF        61831  // "Direct communication with older clients is switch..."
#define IDS_SEND_FAILED                 61832  // "The %s could not be sent."

// ---- Templates of windows the panes open modal ----
#define IDD_USER_INFO 178          // a user's details
#define IDD_INVITE_BY_MAIL 1543    // the invitation by mail

// ---- The phone book: dialing settings and the rename dialog ----
#define IDD_PHONE_LOCATIONS 1611      // preferences: the owner's phone locations and dialing
#define IDD_RENAME 1620               // a one-line rename of a location or preset
#define IDD_CUSTOM_DTMF 1623          // the custom touch-tone timing
#define IDC_PHONE_AREA_CODE 1001      // locations: the area code
#define IDC_PHONE_EXTENSION 1003      // locations: the extension
#define IDC_PHONE_SAVE 1004           // locations: Save
#define IDC_PHONE_RENAME 1005         // locations: Rename
#define IDC_PHONE_COUNTRY 1008        // locations: the country combo
#define IDC_PHONE_LOCAL_PREFIX 1009   // locations: the local dial prefix
#define IDC_PHONE_LONG_PREFIX 1010    // locations: the long-distance dial prefix
#define IDC_PHONE_INTL_PREFIX 1011    // locations: the international dial prefix
#define IDC_PHONE_PRESET 1515         // locations: the timing preset combo
#define IDC_PHONE_EDIT_TIMING 1516    // locations: Edit (custom timing)
#define IDC_PHONE_ALL_MAY 1560        // locations: all users may retrieve
#define IDC_PHONE_APPROVAL 1561       // locations: retrieval needs approval
#define IDC_PHONE_DELETE 1576         // locations: Delete
#define IDC_DTMF_BREAK 1007           // custom timing: the break time
#define IDC_DTMF_TEST_NUMBER 1270     // custom timing: the number to test with
#define IDC_DTMF_PLAY 1342            // custom timing: Play DTMF
#define IDC_DTMF_TONE 1481            // custom timing: the tone time
#define IDC_DTMF_PAUSE 1482           // custom timing: the pause time
#define IDC_DTMF_PAUSE_CHAR 1483      // custom timing: the pause character
#define IDC_RENAME_NAME 1504          // rename: the new name
#define IDS_CONFIRM_DELETE_LOCATION 61705  // "Do you want to delete the current location?"
#define IDD_TEST_PHONE_TABS 3920        // test form: a tabbed dialog as wide as the preferences
// ---- end of the phone book's block ----
// ---- messaging: request windows and external applications ----
#define IDS_EXT_CONFIRM_CAPTION         63800  // "Start External Application"
#define IDS_EXT_CONFIRM_ASKS            63801  // "%s asks to start a program on this computer."
#define IDS_EXT_CONFIRM_PROGRAM         63802  // "Program:"
#define IDS_EXT_CONFIRM_COMMAND         63803  // "Command line:"
#define IDS_EXT_CONFIRM_SERVER          63804  // "Server program:"
#define IDS_EXT_CONFIRM_SERVER_COMMAND  63805  // "Server command line:"
#define IDS_EXT_CONFIRM_QUESTION        63806  // "Start \"%s\" as shown, now and for later requests?"
#define IDS_NO_FREE_PORT                61505  // "No free local port could be opened for the connection."
#define IDS_CHAT_NOT_OPENED             61261  // "The chat window could not be opened."
#define IDS_FILES_NOT_OPENED            61262  // "The file transfer window could not be opened."
#define IDD_SEND_CHAT 150              // the chat request window
#define IDC_CHAT_JOIN 1106             // chat request: Join Session
#define IDD_SEND_EXTERNAL 173          // the external-application request window
#define IDC_EXT_ICON 1105              // external request: the program's picture
#define IDC_EXT_NAME 1164              // external request: the application's name
#define IDC_EXT_SERVERS 1349           // external request: the side or server combo
#define IDC_EXT_SERVERS_LABEL 1385     // external request: the combo's label
#define IDC_EXT_MORE_OPTIONS 1430      // external request: More Options
#define IDS_EXT_OPTIONS_MISSING         63807  // "The parameter settings cannot be opened yet: the request..."
#define IDD_SEND_PHONE 1610            // the phone request window
#define IDC_PHONE_NUMBER 1000          // phone request, dialing settings: the location's number
#define IDC_PHONE_LOCATION 1002        // phone request, dialing settings: the owner's locations
#define IDC_PHONE_SETTINGS 1004        // phone request: the phone settings
#define IDC_PHONE_DIAL 1012            // phone request: Dial User
#define IDC_PHONE_MAY_I 1020           // phone request: may I call you
#define IDC_PHONE_CALL_ME 1021         // phone request: please call me
#define IDD_CHAT_REQUEST_PANE 137      // the chat request pane
#define IDC_CHAT_PANE_SUBJECT 1034     // chat pane: the subject
#define IDC_CHAT_PANE_ACCEPT 1115      // chat pane: Accept
#define IDC_CHAT_PANE_ADD 1037         // chat pane: Add to Session (menu)
#define IDC_CHAT_PANE_DECLINE 1114     // chat pane: Do Not Accept (menu)
#define IDC_CHAT_PANE_LABEL 1220       // chat pane: the subject's label
#define IDR_DECLINE_MENU 237           // the request panes' decline menu (its first popup)
#define IDS_DECLINE_BUSY_NOW            61333  // "I am busy right now and cannot respond."
#define IDS_DECLINE_LATER               61334  // "I am busy right now, I will get back to you later."
#define IDS_DECLINE_REASON_CAPTION      61335  // "Decline Reason"
#define IDS_DECLINE_REASON_LABEL        61336  // "Enter the reason for declining the request:"
// ---- chat ----
#define IDD_CHAT_NAME_BAR 130          // a member pane's name bar: name, menu, freeze and clear buttons
#define IDD_CHAT_OWN_BAR 132           // the own pane's name bar: the own name
#define IDD_CHAT_STATUS 133            // "Getting Chat Info." while the first link comes up
#define IDD_CHAT_LAST_USER 134         // "Last user has left the chat"
#define IDD_CHAT_KICK 135              // the vote to remove a participant
#define IDD_CHAT_NOTICE 261            // a chat notice with OK (and Cancel)
#define IDD_CHAT_TOOLBAR 1570          // the chat window's style toolbar
#define IDD_CHAT_STYLE 1648            // the layout choice
#define IDR_CHAT_MENU 132              // the chat window's menu bar
#define IDC_CHAT_KICK_LIST 1004        // kick: the participants by nick
#define IDC_CHAT_KICK_STATE 1003       // kick: what the vote is doing
#define IDC_CHAT_KICK_FOR 1005         // kick: votes for
#define IDC_CHAT_KICK_AGAINST 1006     // kick: votes against
#define IDC_CHAT_KICK_LEFT 1007        // kick: votes still to come
#define IDC_CHAT_BAR_NAME 1016         // name bar: the member's name
#define IDC_CHAT_BAR_MENU 1351         // name bar: the member's menu; toolbar: bold
#define IDC_CHAT_BAR_FREEZE 1344       // name bar: freeze the pane
#define IDC_CHAT_BAR_CLEAR 1345        // name bar: clear the pane
#define IDC_CHAT_STATUS_TEXT 1339      // status: the state text
#define IDC_CHAT_NOTICE_TEXT 1355      // notice: its text
#define IDC_CHAT_STYLE_TEXT 1578       // layout choice: the current layout
#define IDC_CHAT_STYLE_IRC 1579        // layout choice: to IRC
#define IDC_CHAT_STYLE_SPLIT 1580      // layout choice: to split
#define IDC_CHAT_STYLE_REMIND 1581     // layout choice: don't remind me
#define ID_CHAT_LOG 32771              // menu: "&Log on"
#define ID_CHAT_SAVE_BUFFER 32772      // menu: "&Save Buffer"
#define ID_CHAT_CLEAR_BUFFER 32773     // menu: "&Clear Buffer"
#define ID_CHAT_VERTICAL 32774         // menu: "&Vertical"
#define ID_CHAT_HORIZONTAL 32775       // menu: "&Horizontal"
#define ID_CHAT_SPLIT 32776            // menu: "&Split"
#define ID_CHAT_IRC 32777              // menu: "&IRC Style"
#define ID_CHAT_FONT 32778             // menu: "&Font"
#define ID_CHAT_COLOR 32779            // menu: "&Color"
#define ID_CHAT_NAME_BARS 32781        // menu: "&Name Bars"
#define ID_CHAT_RESET 32782            // menu: "&Reset"
#define ID_CHAT_BACK_COLOR 32783       // menu: "&Back Color"
#define ID_CHAT_AUTO_COLOR 32784       // menu: "&Auto Color"
#define ID_CHAT_SEND_FOCUS 32786       // menu: "Send &Focus"
#define ID_CHAT_SLEEP 32787            // menu: "&Sleep (CTRL-S)"
#define ID_CHAT_BEEP 32788             // menu: "&Beep Users (CTRL-G)"
#define ID_CHAT_SOUNDS 32789           // menu: "&Enable Sounds"
#define ID_CHAT_OVERRIDE 32790         // menu: "&Override Format"
#define ID_CHAT_KICK 32791             // menu: "&Kick User"
#define ID_CHAT_ON_TOP 32792           // menu: "&Always on top"
#define ID_CHAT_TOOL_BAR 32892         // menu: "&Tool Bar"
#define ID_CHAT_MENU_COPY 57634        // menu: "&Copy"
#define ID_CHAT_MENU_PASTE 57637       // menu: "&Paste"
#define ID_CHAT_HELP_INDEX 57666       // menu: "&Index"
#define IDS_CHAT_FREEZE_TIP 61494      // "Freeze this pane"
#define IDS_CHAT_CLEAR_TIP 61495       // "Clear this pane"
#define IDS_CHAT_MENU_TIP 61496        // "This user's menu"
#define IDS_CHAT_IN_IRC 61823          // "You are currently in IRC Style"
#define IDS_CHAT_IN_SPLIT 61824        // "You are currently in Split Style"
#define IDS_CHAT_IN_PANES 61830        // "You are currently in Horizontal/Vertical Style"
// ---- file transfer ----
#define IDD_FILE_TRANSFER 101          // a transfer's progress window
#define IDD_FILE_TRANSFER_DONE 104     // the transfer's summary at its end
#define IDD_FILE_EXISTS 1558           // a received file that exists already
#define IDC_XFER_NAME 1000             // progress: the current entry's name
#define IDC_XFER_FOLDER 1001           // progress: its folder
#define IDC_XFER_NUMBER 1002           // progress: " 3/7 "
#define IDC_XFER_STATUS 1003           // progress: the status
#define IDC_XFER_FILE_BAR 1004         // progress: the current file's bar
#define IDC_XFER_FILE_BYTES 1005       // progress: the current file's bytes
#define IDC_XFER_ELAPSED 1006          // progress: time since the start
#define IDC_XFER_REMAINING 1007        // progress: time still to go
#define IDC_XFER_RATE 1008             // progress: bytes a second
#define IDC_XFER_SPEED 1009            // progress: the speed slider, 0 to 100
#define IDC_XFER_ALL_BAR 1010          // progress: the bar of all files
#define IDC_XFER_ALL_BYTES 1011        // progress: the bytes of all files
#define IDC_XFER_FOLDER_LABEL 1012     // progress: "Reading From" or "Saving To"
#define IDC_XFER_SKIP 1013             // progress: skip the current file
#define IDC_EXISTS_SKIP_ALL 1014       // exists: skip this and the like (answers 7)
#define IDC_EXISTS_REPLACE 1015        // exists: replace (answers 2)
#define IDC_EXISTS_REPLACE_ALL 6       // exists: replace all (answers 3)
#define IDC_EXISTS_RESUME 5            // exists: resume (answers 4)
#define IDC_EXISTS_RESUME_ALL 4        // exists: resume all (answers 5)
#define IDC_EXISTS_SAVE_AS 3           // exists: save as (answers 8)
#define IDC_EXISTS_SKIP 1282           // exists: skip (answers 6)
#define IDC_EXISTS_LOCAL_ICON 1017     // exists: the local file's picture
#define IDC_EXISTS_OFFERED_ICON 1018   // exists: the offered file's picture
#define IDC_EXISTS_LOCAL_NAME 1019     // exists: the local file's name
#define IDC_EXISTS_LOCAL_INFO 1020     // exists: its size and time
#define IDC_EXISTS_OFFERED_NAME 1021   // exists: the offered file's name
#define IDC_EXISTS_OFFERED_INFO 1022   // exists: its size and time
#define IDC_DONE_SUMMARY 1024          // done: what was transferred
#define IDC_DONE_OPEN 1026             // done: open the one file received
#define IDC_DONE_ICON 1028             // done: its picture
#define IDC_DONE_FOLDER_LABEL 1029     // done: "Saved In"
#define IDC_DONE_FOLDER_TEXT 1030      // done: the receive folder
#define IDC_DONE_TITLE 1031            // done: "File(s) Received" or "File(s) Sent"
#define IDC_DONE_FOLDER 1032           // done: open the receive folder
#define IDS_XFER_ESTABLISHING          62400  // "Establishing direct file session with %s"
#define IDS_XFER_READING_FROM          62401  // "Reading From"
#define IDS_XFER_LISTENING             62402  // "Listening"
#define IDS_XFER_INITIATING            62403  // "Initiating"
#define IDS_XFER_USER_RESPONSE         62404  // "User Response"
#define IDS_XFER_RECEIVING             62405  // "Receiving"
#define IDS_XFER_SENDING               62406  // "Sending"
#define IDS_XFER_PAUSED                62407  // "Paused"
#define IDS_XFER_STOP_QUESTION         62408  // "This will stop the file transfer\nAre you sure?"
#define IDS_XFER_WARNING               62409  // "Warning"
#define IDS_XFER_PEER_CLOSED           62410  // "Other side has\nclosed the connection"
#define IDS_XFER_FAULT                 62411  // "The file transfer ended: the other side sent..."
#define IDS_XFER_CONNECT_FAILED        62412  // "The file transfer ended: the other computer could not be reached."
#define IDS_XFER_CAPTION_MINIMISED     62413  // "%d%% %s %s"
#define IDS_XFER_RCVD_FROM             62414  // "Rcvd from"
#define IDS_XFER_SENT_TO               62415  // "Sent to"
#define IDS_XFER_CAPTION_RECEIVING     62416  // "ZEL - Receiving files from %s"
#define IDS_XFER_CAPTION_SENDING       62417  // "ZEL - Sending files to %s"
#define IDS_XFER_RECEIVED_TITLE        62418  // "File(s) Received"
#define IDS_XFER_SENT_TITLE            62419  // "    File(s) Sent"
#define IDS_XFER_ONE_SKIPPED           62420  // " ( 1 File skipped )"
#define IDS_XFER_DIRS_FILES            62421  // "%d directories, %d files"
#define IDS_XFER_DIR_FILES             62422  // "%d directory, %d files"
#define IDS_XFER_FILES                 62423  // "%d files"
#define IDS_XFER_SKIPPED               62424  // " ( %d Files skipped )"
#define IDS_XFER_FROM_OTHER            62425  // " From Other Computer"
#define IDS_XFER_SIZE_MODIFIED         62426  // "%d Bytes . Modified on "
#define IDS_XFER_UNKNOWN_TIME          62427  // " Unknown "
// ---- Messaging: history, event viewer, find, reminders, announcements ----
#define IDD_ADD_REMINDER 105           // "Add To Reminder": a reminder's due time and note
#define IDD_HISTORY 136                // a record's history: tabs of event lists and the message log
#define IDD_EVENT_VIEWER 146           // one event in full, with previous and next
#define IDD_FIND_TEXT 258              // the message log's search
#define IDD_REMINDER_INFO 1622         // "Reminder Info": a fired reminder
#define IDD_ANNOUNCEMENTS 1640         // the server's announcements and the web links
#define IDB_ANNOUNCE_LINK_ICONS 305    // five link icons, 32 x 32
#define IDB_ANNOUNCE_BACKGROUND 306    // the link column's background, 70 x 228
#define IDB_ANNOUNCE_LOGO 307          // the logo under the links
#define IDB_ANNOUNCE_PRESSED_ICONS 308 // the five link icons pressed
#define IDB_ANNOUNCE_HOVER_FRAME 309   // the frame round a hovered link
// History (template IDD_HISTORY); 1, 2 are Close and Delete.
#define IDC_HISTORY_EXPORT 3
#define IDC_HISTORY_FIND 4
#define IDC_HISTORY_OUTBOX 111
#define IDC_HISTORY_LOG 1002
#define IDC_HISTORY_FIRST 1022
#define IDC_HISTORY_DELETE_ALL 1023
#define IDC_HISTORY_SECOND 1024
#define IDC_HISTORY_THIRD 1025
#define IDC_HISTORY_REMINDERS 1027
#define IDC_HISTORY_NEWEST_FIRST 1031
#define IDC_HISTORY_TABS 1140
#define IDC_HISTORY_SEND_NOW 1302
// Event viewer (IDD_EVENT_VIEWER); 2 is Close.
#define IDC_VIEWER_TEXT 1001
#define IDC_VIEWER_PREVIOUS 1003
#define IDC_VIEWER_NEXT 1004
#define IDC_VIEWER_DATE 1054
#define IDC_VIEWER_NICK 1055
#define IDC_VIEWER_TIME 1056
#define IDC_VIEWER_NUMBER 1057
#define IDC_VIEWER_KIND 1058
#define IDC_VIEWER_EMAIL 1059
#define IDC_VIEWER_FIRST 1060
#define IDC_VIEWER_LAST 1061
#define IDC_VIEWER_ACTION 1236
#define IDC_VIEWER_SECOND_ACTION 1269
#define IDC_VIEWER_WHO 1281
#define IDC_VIEWER_DIRECTORIES 1461
// Find (IDD_FIND_TEXT); 2 is Cancel.
#define IDC_FIND_DOWN 1268
#define IDC_FIND_UP 1269
#define IDC_FIND_PATTERN 1270
#define IDC_FIND_MATCH_CASE 1287
#define IDC_FIND_NEXT 1384
// Add To Reminder (IDD_ADD_REMINDER).
#define IDC_REMINDER_TIME 1000
#define IDC_REMINDER_DATE 1001
#define IDC_REMINDER_MINUTES 1002
#define IDC_REMINDER_NOTE 1003
#define IDC_REMINDER_CANCEL 1004
#define IDC_REMINDER_HOURS 1005
#define IDC_REMINDER_ADD 1016
#define IDC_REMINDER_RELATIVE 1020
#define IDC_REMINDER_ABSOLUTE 1021
#define IDC_REMINDER_TIME_SPIN 1026
#define IDC_REMINDER_DATE_SPIN 1027
// Reminder Info (IDD_REMINDER_INFO); 1 is OK.
#define IDC_REMINDER_INFO_DATE 1517
#define IDC_REMINDER_INFO_TIME 1518
#define IDC_REMINDER_INFO_NUMBER 1519
#define IDC_REMINDER_INFO_NAME 1520
#define IDC_REMINDER_INFO_TEXT 1521
// Announcements (IDD_ANNOUNCEMENTS); 2 is Close.
#define IDC_ANNOUNCE_TEXT 1000
#define IDC_ANNOUNCE_LINK 1001
#define IDC_ANNOUNCE_LABEL_FIRST 1002
#define IDC_ANNOUNCE_LABEL_SECOND 1003
#define IDC_ANNOUNCE_LABEL_THIRD 1004
#define IDC_ANNOUNCE_PREVIOUS 1005
#define IDC_ANNOUNCE_NEXT 1006
#define IDC_ANNOUNCE_LABEL_FOURTH 1007
#define IDC_ANNOUNCE_LABEL_FIFTH 1008
#define IDC_ANNOUNCE_DATE_LABEL 1548
#define IDC_ANNOUNCE_DATE 1549
#define IDS_NO_ANNOUNCEMENTS            57639  // "There are no new announcements."
#define IDS_HISTORY_DELETE_ALL_OF       61284  // "Delete all the messages of %s?"
#define IDS_HISTORY_DELETE_CAPTION      61285  // "Delete Messages"
#define IDS_HISTORY_DELETE_SELECTED     61286  // "Delete the selected messages?"
#define IDS_HISTORY_DELETE_SEL_CAPTION  61287  // "Delete Messages"
#define IDS_HISTORY_NOT_SAVED           61384  // "The history could not be saved."
#define IDS_HISTORY_NOT_SAVED_CAPTION   61385  // "Export Failed"
#define IDS_FIND_EMPTY                  61478  // "Please provide a search string."
#define IDS_FIND_EMPTY_CAPTION          61479  // "Find"
#define IDS_FIND_NOT_FOUND              61480  // "The string was not found."
#define IDS_FIND_NOT_FOUND_CAPTION      61481  // "Find"
#define IDS_REMINDER_PAST               61683  // "Irrelevant Time !"
#define IDS_REMINDER_PAST_CAPTION       61684  // "Reminder Warning"
#define IDS_REMINDER_EVENT_CAPTION      61693  // "%s Reminder Event"
#define IDS_REMINDER_NOTE_TEXT          61695  // "The reminder shows its note when it falls due..."
#define IDS_REMINDER_NOTE_CAPTION       61696  // "Reminders"
#define IDS_ANNOUNCE_CLOSING_IN         61740  // "Close (%d)"
#define IDS_ANNOUNCE_CLOSE              61741  // "Close"
#define IDS_ANNOUNCE_GO_TO_PAGE         61743  // "Go to the web page"
// ---- user information ----
#define IDD_USER_INFO_MORE 176        // user information: phone, age, gender, homepage
#define IDD_USER_INFO_MAIN 177        // user information: names, e-mail, number, address
#define IDD_USER_INFO_ADDRESS 179     // user information: city, state, country, zip, local time
#define IDD_USER_INFO_TEXT 180        // user information: the about text, and the owner's notes
#define IDD_USER_INFO_EMBEDDED 1555   // user information as the phone book's lower pane
#define IDC_INFO_TABS 1000            // user information: the tab control
#define IDC_INFO_TEXT 1001            // about / notes: the text
#define IDC_INFO_DONE 1172            // Done / Cancel
#define IDC_INFO_UPDATE 1173          // Update / Save
#define IDC_INFO_ANIMATION 1174       // played while replies are awaited
#define IDC_INFO_UNLIST 1175          // the owner's Unlist
#define IDC_INFO_NUMBER 1175          // main page: the number
#define IDC_INFO_NICK 1176
#define IDC_INFO_EMAIL 1177
#define IDC_INFO_FIRST 1178
#define IDC_INFO_LAST 1179
#define IDC_INFO_IP 1180              // main page: the address
#define IDC_INFO_CITY 1180            // address page
#define IDC_INFO_COUNTRY_NAME 1181
#define IDC_INFO_STATE 1182
#define IDC_INFO_LOCAL_TIME 1183      // address page
#define IDC_INFO_HOMEPAGE 1183        // more page
#define IDC_INFO_AGE 1184
#define IDC_INFO_PHONE 1185
#define IDC_INFO_GENDER_NAME 1186
#define IDC_INFO_GENDER 1187
#define IDC_INFO_COUNTRY 1188
#define IDC_INFO_TEXT_LABEL 1433      // about / notes: the label (hidden on the about page)
#define IDC_INFO_ZIP 1547
#define IDC_INFO_NICK_LABEL 1553
#define IDC_INFO_FIRST_LABEL 1554
#define IDC_INFO_LAST_LABEL 1555
#define IDC_INFO_WHITE_PAGES 1575
#define IDS_INFO_BAD_EMAIL 61260        // "The e-mail address is not correct..."
#define IDS_INFO_FIELD_EMAIL 61264      // "E-mail"
#define IDS_INFO_FIELD_NICK 61265       // "Nickname"
#define IDS_INFO_FIELD_FIRST 61266      // "First Name"
#define IDS_INFO_FIELD_LAST 61267       // "Last Name"
#define IDS_INFO_PASSWORD_PROMPT 61507  // "Enter your password:"
#define IDS_INFO_UNLIST_TEXT 61580      // "Leave at least your initials or a nick..."
#define IDS_INFO_UNLIST_CAPTION 61581   // "Unlist"
#define IDS_INFO_GROUP_NICK 61764       // user type 1: the three name labels
#define IDS_INFO_GROUP_FIRST 61765
#define IDS_INFO_GROUP_LAST 61766
#define IDS_INFO_COMPANY 61767          // user type 2: company, category, department
#define IDS_INFO_CATEGORY 61768
#define IDS_INFO_DEPARTMENT 61769
#define IDS_INFO_PERSON_NICK 61770      // user type 0: nick, first name, last name
#define IDS_INFO_PERSON_FIRST 61771
#define IDS_INFO_PERSON_LAST 61772
// ---- account: registration, firewall and unregistering wizards ----
#define IDD_REG_WELCOME 115            // registration: new or existing number
#define IDD_REG_DETAILS 116            // registration: personal details
#define IDD_REG_PASSWORD 117           // registration: password and privacy
#define IDD_REG_PROGRESS 118           // registration: the network work
#define IDD_REG_USER 166               // registration: e-mail, nick and names
#define IDD_REGISTRATION_WIZARD 167    // the registration wizard's frame
#define IDD_REG_DONE 168               // registration: the last page
#define IDD_UNREGISTER_WIZARD 257      // the unregistering wizard's frame
#define IDD_FW_PROXY_TYPE 268          // firewall: which SOCKS proxy, the time-out
#define IDD_REG_EXISTING 1544          // registration: an existing number
#define IDD_UNREG_LOGIN 1572           // unregistering: number and password
#define IDD_UNREG_CONFIRM 1573         // unregistering: the confirmation
#define IDD_UNREG_PROGRESS 1574        // unregistering: the removal
#define IDD_FW_SOCKS5 1575             // firewall: the SOCKS5 server
#define IDD_FW_SOCKS4 1576             // firewall: the SOCKS4 server
#define IDD_FW_LISTEN_PORTS 1577       // firewall: the listening ports
#define IDD_FW_TEST 1578               // firewall: the live check
#define IDD_FIREWALL_WIZARD 1579       // the firewall wizard's frame
#define IDD_REG_USER_TYPE 1580         // registration: LAN or modem, firewall
#define IDD_REG_STUDY 1581             // registration: the usage study
#define IDD_REG_SMTP 1645              // registration: the outgoing mail server

#define IDC_REG_SERVER 1139            // registration frame: the server address button
#define IDC_FW_WEB_HELP 1406           // firewall frame: web help
#define IDC_REG_NEW 1213               // welcome: a new number
#define IDC_REG_HAVE_NUMBER 1214       // welcome: an existing number
#define IDC_REG_LAN 1407               // user type: LAN user
#define IDC_REG_MODEM 1408             // user type: modem user
#define IDC_REG_NO_FIREWALL 1009       // user type: not behind a firewall
#define IDC_REG_BEHIND_FIREWALL 1010   // user type: behind a firewall or proxy
#define IDC_REG_OS_TEXT 1419           // user type: the operating system
#define IDC_REG_EMAIL 1126             // user: e-mail
#define IDC_REG_NICK 1127              // user: nick
#define IDC_REG_FIRST 1128             // user: first name
#define IDC_REG_LAST 1129              // user: last name
#define IDC_REG_USER_KIND 1562         // user: regular, chat room, help desk
#define IDC_REG_NICK_LABEL 1567        // user: the nick's label
#define IDC_REG_FIRST_LABEL 1568       // user: the first name's label
#define IDC_REG_LAST_LABEL 1569        // user: the last name's label
#define IDC_REG_CITY 1008              // details: city
#define IDC_REG_COUNTRY 1009           // details: country
#define IDC_REG_AGE 1010               // details: age
#define IDC_REG_HOMEPAGE 1011          // details: homepage
#define IDC_REG_STATE 1012             // details: state
#define IDC_REG_GENDER 1013            // details: gender
#define IDC_REG_PHONE 1015             // details: phone
#define IDC_REG_ABOUT 1023             // details: the personal message button
#define IDC_REG_ZIP 1548               // details: zip code
#define IDC_REG_STATS_NO 1269          // study: do not include me
#define IDC_REG_STATS_YES 1412         // study: include me
#define IDC_REG_OCCUPATION 1421        // study: occupation
#define IDC_REG_WHERE 1422             // study: where the program is used
#define IDC_REG_PASSWORD 1009          // password: the password
#define IDC_REG_CONFIRM 1014           // password: its confirmation
#define IDC_REG_AUTH_ANYONE 1015       // password: everyone may add me
#define IDC_REG_AUTH_REQUIRED 1016     // password: my authorization is required
#define IDC_REG_SAVE_PASSWORD 1031     // password: save the password
#define IDC_REG_HIDE_IP 1287           // password: hide my address
#define IDC_REG_WEB_AWARE 1288         // password: web-aware
#define IDC_REG_NUMBER 1210            // existing: the number
#define IDC_REG_NUMBER_PASSWORD 1211   // existing: the password
#define IDC_REG_NUMBER_SAVE 1212       // existing: save the password
#define IDC_REG_WHITE_PAGES 1341       // existing: the directory
#define IDC_REG_RETRY 6                // progress: Retry
#define IDC_REG_HELP 7                 // progress: registration help
#define IDC_REG_FIREWALL 8             // progress: the firewall pages
#define IDC_REG_STATUS 1006            // progress: the status line
#define IDC_REG_NUMBER_TEXT 1007       // progress: the number granted
#define IDC_REG_ANIMATION 1143         // progress: the animation
#define IDC_REG_DONE_FRAME 1144        // progress: the frame shown on success
#define IDC_REG_DONE_TEXT 1145         // progress: the text shown on success
#define IDC_REG_RETRY_NOTE 1414        // progress: the note beside Retry
#define IDC_REG_FIREWALL_NOTE 1415     // progress: the note beside FireWall
#define IDC_REG_SMTP_COMBO 1564        // mail server: the candidates
#define IDC_REG_SMTP_NOTE 1565         // mail server: the note
#define IDC_REG_SMTP_EDIT 1270         // mail server: the typed server
#define IDC_REG_DIRECTORY 1462         // done: the directory button
#define IDC_REG_DIRECTORY_TEXT 1465    // done: the directory's text
#define IDC_FW_LISTEN_DYNAMIC 1269     // listen ports: dynamically allocated
#define IDC_FW_LISTEN_RANGE 1268       // listen ports: the range below
#define IDC_FW_FROM_PORT 1237          // listen ports: from
#define IDC_FW_TO_PORT 1238            // listen ports: to
#define IDC_FW_NO_SOCKS 1270           // proxy type: no SOCKS proxy
#define IDC_FW_SOCKS5 1391             // proxy type: SOCKS5
#define IDC_FW_SOCKS4 1392             // proxy type: SOCKS4
#define IDC_FW_USE_TIMEOUT 1398        // proxy type: sessions time out
#define IDC_FW_TIMEOUT_SPIN 1400       // proxy type: the time-out's arrows
#define IDC_FW_TIMEOUT 1405            // proxy type: the time-out in seconds
#define IDC_FW_HOST 1393               // SOCKS pages: the server
#define IDC_FW_PORT 1394               // SOCKS pages: its port
#define IDC_FW_AUTH 1395               // SOCKS5: user and password authentication
#define IDC_FW_USER 1396               // SOCKS5: the user
#define IDC_FW_PASSWORD 1397           // SOCKS5: the password
#define IDC_FW_OPEN_UDP 1401           // SOCKS4: an outgoing UDP port
#define IDC_FW_MAPPED 1402             // SOCKS4: a mapped port on a proxy
#define IDC_FW_PROXY_HOST 1403         // SOCKS4: the proxy
#define IDC_FW_PROXY_PORT 1404         // SOCKS4: its port
#define IDC_FW_CHECK 1341              // check: start it
#define IDC_FW_RETRY 1342              // check: again
#define IDC_FW_ANIMATION 1444          // check: the animation
#define IDC_FW_STATUS 1445             // check: the status line
#define IDC_UNREG_NUMBER 1349          // unregistering: the number (network)
#define IDC_UNREG_PASSWORD 1353        // unregistering: the password
#define IDC_UNREG_OWNER 1390           // unregistering: the owner's name (local)
#define IDC_UNREG_FRAME 1458           // unregistering: the frame's label
#define IDC_UNREG_YES 1269             // unregistering: yes, remove
#define IDC_UNREG_NO 1388              // unregistering: no, keep
#define IDC_UNREG_WARNING 1418         // unregistering: the warning
#define IDC_UNREG_RETRY 1341           // unregistering: Retry
#define IDC_UNREG_ANIMATION 1373       // unregistering: the animation
#define IDC_UNREG_STATUS 1374          // unregistering: the status line

#define IDS_UNREG_NEGOTIATING 57638     // "Negotiating with the server..."
#define IDS_FW_NARROW_RANGE 61503       // "The range of ports is narrow..."
#define IDS_FW_NARROW_RANGE_CAPTION 61504
#define IDS_REG_SERVER_NOTE 61508       // the server address dialog's note
#define IDS_REG_SERVER_LABEL 61509      // the server address dialog's label
#define IDS_REG_BAD_EMAIL 61260         // "The e-mail address is not valid."
#define IDS_REG_FIELD_EMAIL 61264
#define IDS_REG_FIELD_NICK 61265
#define IDS_REG_FIELD_FIRST 61266
#define IDS_REG_FIELD_LAST 61267
#define IDS_FW_FAIL_CONNECT 61312       // cannot connect to the server
#define IDS_REG_NO_DETAILS 61344        // no details at all: enter some?
#define IDS_REG_NO_EMAIL_CAPTION 61345
#define IDS_REG_NO_EMAIL 61346          // no e-mail: enter one?
#define IDS_REG_FAILED_LAN 61348        // the details box's text
#define IDS_REG_ABOUT_LABEL 61349
#define IDS_REG_ABOUT_CAPTION 61350
#define IDS_REG_FAILED_DIALUP 61380     // the details box's text, dial-up
#define IDS_UNREG_TIMEOUT_TEXT 61465    // error 101, try later
#define IDS_UNREG_WRONG_PASSWORD 61474
#define IDS_UNREG_DONE 61475
#define IDS_UNREG_LOCAL_WARNING 61523
#define IDS_UNREG_NETWORK_WARNING 61524
#define IDS_FW_FAIL_DATABASE 61557
#define IDS_FW_FAIL_ERROR 61558
#define IDS_FW_FAIL_NETWORK 61559
#define IDS_FW_FAIL_SETTINGS 61560
#define IDS_FW_FAIL_SOCKS 61561
#define IDS_FW_FAIL_SOCKS_PASSWORD 61562
#define IDS_FW_FAIL_SOCKS5 61563
#define IDS_FW_GO_OFFLINE 61569
#define IDS_FW_GO_OFFLINE_CAPTION 61570
#define IDS_REG_SECOND_NUMBER 61575
#define IDS_REG_SECOND_NUMBER_CAPTION 61576
#define IDS_REG_PASSWORD_NOTICE 61587
#define IDS_REG_PASSWORD_NOTICE_CAPTION 61588
#define IDS_REG_CHAT_NAME 61764
#define IDS_REG_CHAT_CATEGORY 61765
#define IDS_REG_CHAT_LAST 61766
#define IDS_REG_DESK_COMPANY 61767
#define IDS_REG_DESK_CATEGORY 61768
#define IDS_REG_DESK_DEPARTMENT 61769
#define IDS_REG_LABEL_NICK 61770
#define IDS_REG_LABEL_FIRST 61771
#define IDS_REG_LABEL_LAST 61772
#define IDS_REG_CAPTION 61791           // "ZEL %s Registration Wizard"
#define IDS_REG_SMTP_NOTE 61795
#define IDS_UNREG_CAPTION 61798
#define IDS_UNREG_CONFIRM_LOCAL 61799
#define IDS_UNREG_CONFIRM_NETWORK 61800
#define IDS_REG_REGISTERING 61818       // "Registering User"
#define IDS_REG_CONFIG_2 61819
#define IDS_REG_CONFIG_3 61820
#define IDS_REG_CONFIG_4 61821
// ---- mail: the mail sender, the invitation and pager-address dialogs, the update download ----
#define IDS_MAIL_ADDRESS_FAILED         61727  // "The mail could not be sent to this address. Pleas..."
#define IDS_MAIL_ADDRESS_FAILED_CAPTION 61728  // "Mail Not Sent"
#define IDS_MAIL_NO_SERVER              61729  // "Your outgoing mail server could not be reached. S..."
#define IDS_MAIL_NO_SERVER_CAPTION      61730  // "Outgoing Mail Server Not Found"
#define IDS_MAIL_ADDRESS_INCORRECT      61260  // "The e-mail address is not correct. Please type a..."
#define IDS_MAIL_ADDRESS_FIELD          61264  // "E-mail"
#define IDS_INVITE_SENT                 61328  // "The invitation was sent. Would you like to invit..."
#define IDS_INVITE_SENT_CAPTION         61329  // "Invitation Sent"
#define IDS_PERSONAL_MESSAGE_CAPTION    61351  // "Personal Message"
#define IDS_PERSONAL_MESSAGE_LABEL      61352  // "Your personal message, sent with the mail:"
#define IDS_INVITE_ALREADY_USER_CAPTION 61359  // "Already a ZEL User"
#define IDS_INVITE_ALREADY_USER         61360  // "The address %s belongs to a ZEL user already. Se..."
#define IDS_PAGER_SENT_CAPTION          61371  // "Pager Address Sent"
#define IDS_PAGER_SENT                  61372  // "Your pager address was sent. Would you like to s..."
#define IDD_SEND_PAGER_ADDRESS 1556     // the pager address by mail
#define IDC_INVITE_ADDRESS 1000         // invitation: the friend's address (60 characters)
#define IDC_INVITE_WATCH 1031           // invitation: tell me when this friend registers
#define IDC_INVITE_MESSAGE 1255         // invitation: the personal message button
#define IDC_INVITE_DIRECTORIES 1552     // invitation: other directory services
#define IDC_INVITE_ANIMATION 1263       // invitation: played while a send is under way
#define IDC_PAGER_PAGE 1259             // pager address: the owner's page address
#define IDC_PAGER_OPEN 1023             // pager address: opens the page
#define IDC_PAGER_ADDRESS 1260          // pager address: the recipient's address (60 characters)
#define IDC_PAGER_MESSAGE 1261          // pager address: the personal message button
#define IDC_PAGER_DIRECTORIES 1551      // pager address: other directory services
#define IDS_PATCH_DOWNLOAD_CAPTION      61276  // "Update Not Downloaded"
#define IDS_PATCH_DOWNLOAD_ERROR        61277  // "The update could not be downloaded. Please try a..."
#define IDS_PATCH_MANDATORY             61278  // "This version of ZEL can no longer work with the ..."
#define IDS_PATCH_OFFERED               61279  // "A new version of ZEL is ready. Would you like to..."
#define IDS_PATCH_DONE_CAPTION          61280  // "Update Downloaded"
#define IDS_PATCH_DONE                  61281  // "The update was downloaded. Close ZEL now and sta..."
#define IDS_PATCH_NOT_STARTED_CAPTION   61282  // "Update Not Started"
#define IDS_PATCH_NOT_STARTED           61283  // "The update cannot be started: it is not a genuin..."
#define IDS_SOCKS_UNREACHABLE           61340  // "The SOCKS server could not be reached. Please ch..."
#define IDS_SOCKS_REFUSED               61386  // "The SOCKS server refused your user name or passw..."
#define IDD_PATCH_DOWNLOAD 227          // the update download
#define IDC_PATCH_PROGRESS 1222         // update: the progress bar (0 to 100)
#define IDC_PATCH_BYTES 1223            // update: the bytes downloaded
#define IDC_PATCH_SIZE 1224             // update: the update's size
#define IDC_PATCH_OWN_VERSION 1226      // update: this program's version
#define IDC_PATCH_NEW_VERSION 1227      // update: the new version
#define IDC_PATCH_NOTICE 1229           // update: mandatory or offered
#define IDC_PATCH_STATUS 1231           // update: the status line
#define IDC_PATCH_DESCRIPTION 1270      // update: what the update brings
#define IDC_PATCH_ANIMATION 1087        // update: played while downloading
#define IDC_PATCH_WEB_SITE 1316         // update: download from the web site
#define IDD_EXTERNAL_REQUEST_PANE 174  // the external-application request pane
#define IDC_EXT_PANE_TEXT 1170         // external pane: the request text
#define IDC_EXT_PANE_APP_LABEL 1168    // external pane: the application (by file type)
#define IDC_EXT_PANE_NAME 1195         // external pane: the application's name
#define IDC_EXT_PANE_PATH 1169         // external pane: the program's path
#define IDC_EXT_PANE_NAME_LABEL 1196   // external pane: the name's label
#define IDC_EXT_PANE_PATH_LABEL 1197   // external pane: the path's label
#define IDC_EXT_PANE_BROWSE 1198       // external pane: browse for the program
#define IDC_EXT_PANE_EDIT 1023         // external pane: Edit
#define IDC_EXT_PANE_ACCEPT 1165       // external pane: Accept
#define IDC_EXT_PANE_MISSING 1025      // external pane: I Don't Have It
#define IDC_EXT_PANE_DECLINE 1166      // external pane: Do Not Accept (menu)
#define IDC_EXT_PANE_OPTIONS 1426      // external pane: More Options
#define IDC_EXT_PANE_ICON 1171         // external pane: the program's picture
#define IDS_EXT_EDIT_MISSING            63808  // "The application's settings cannot be opened yet."
#define IDD_FILE_REQUEST_PANE 149      // the file request pane
#define IDC_FILE_PANE_DECLINE 1023     // file pane: Decline (menu)
#define IDC_FILE_PANE_SAVE 1024        // file pane: Save
#define IDC_FILE_PANE_SAVE_AS 1025     // file pane: Save As
#define IDC_FILE_PANE_DESCRIPTION 1026 // file pane: the description
#define IDC_FILE_PANE_NAMES 1027       // file pane: the file names
#define IDC_FILE_PANE_SIZE 1028        // file pane: the total size
#define IDC_FILE_PANE_REPLY 1501       // file pane: Reply
#define IDS_DISK_FULL_TEXT              61403  // "There is not enough free space for these files..."
#define IDS_DISK_FULL_CAPTION           61404  // "Disk Full"
#define IDS_FT_WARNING_CAPTION          61592  // "File Transfer Warning"
#define IDS_FT_WARNING_TEXT             61593  // "Received files can carry viruses..."
#define IDS_NO_RECEIVE_FOLDER_TEXT      61661  // "There is no folder for incoming files..."
#define IDS_NO_RECEIVE_FOLDER_CAPTION   61662  // "No Folder for Incoming Files"
#define IDC_CHAT_TB_SLEEP 1347         // toolbar: sleep
#define IDC_CHAT_TB_OVERRIDE 1348      // toolbar: override format
#define IDC_CHAT_TB_FONT 1349          // toolbar: the font combo
#define IDC_CHAT_TB_SIZE 1350          // toolbar: the font size combo
#define IDC_CHAT_TB_ITALIC 1356        // toolbar: italic
#define IDC_CHAT_TB_UNDERLINE 1357     // toolbar: underline
#define IDC_CHAT_TB_BACK 1358          // toolbar: background colour menu
#define IDC_CHAT_TB_COLOR 1359         // toolbar: text colour menu
#define IDC_CHAT_TB_STYLE 1360         // toolbar: the layout choice
#define IDC_CHAT_TB_SPIN 1361          // toolbar: the size's up-down control
#define ID_CHAT_COLOUR_FIRST 33138     // colour menu: "Black", then 15 more to 33153 "White"

// ---- directory: the directory search window and its criteria panes ----
#define IDD_DIRECTORY_SEARCH 106       // the directory search window
#define IDD_SEARCH_BY_NAME 170         // search pane: nick, first and last name
#define IDD_SEARCH_BY_NUMBER 172       // search pane: the number
#define IDD_SEARCH_BY_EMAIL 1554       // search pane: the e-mail address
#define IDC_DIR_STOP 3                 // search: Stop
#define IDC_DIR_EXECUTE 4              // not found: Execute / Send Email
#define IDC_DIR_ANIMATION 1000         // search: played while searching
#define IDC_DIR_EXPLAIN 1006           // not found: what the actions do
#define IDC_DIR_NEW_SEARCH 1007        // search: New Search
#define IDC_DIR_SEARCH 1008            // search: Search
#define IDC_DIR_WIZARD 1009            // search: Wizard Mode
#define IDC_DIR_INVITE_EMAIL 1037      // not found: the address to invite
#define IDC_DIR_RESULTS 1043           // search: the found users
#define IDC_DIR_INVITE 1044            // not found: send an invitation
#define IDC_DIR_WATCH 1046             // not found: tell me when he registers
#define IDC_DIR_NOTICE 1047            // not found: send him my details
#define IDC_DIR_STATUS 1105            // search: the status text and frame
#define IDC_DIR_TABS 1140              // search: the criteria tabs
#define IDC_DIR_NUMBER 1146            // number pane: the number
#define IDC_DIR_EMAIL 1147             // e-mail pane: the address
#define IDC_DIR_NICK 1148              // name pane: the nick
#define IDC_DIR_FIRST 1149             // name pane: the first name
#define IDC_DIR_LAST 1150              // name pane: the last name
#define IDC_DIR_MESSAGE 1250           // not found: the personal message
#define IDC_DIR_NOT_FOUND 1370         // not found: the user-not-found line
#define IDC_DIR_INVITE_TEXT 1387       // not found: the invitation's explanation
#define IDC_DIR_OTHER 1464             // not found: other directories
#define IDC_DIR_NUMBER_GROUP 1556      // number pane: the group box
#define IDC_DIR_EMAIL_GROUP 1557       // e-mail pane: the group box
#define IDC_DIR_NAME_GROUP 1558        // name pane: the group box
#define IDS_SEARCH_NO_CATEGORY 61343   // no search category chosen
#define IDS_SEARCH_TOO_MANY 61414      // too many results
#define IDS_SEARCH_TOO_MANY_CAPTION 61415
#define IDS_SEARCH_IGNORE_CAPTION 61518     // the caption when adding to the ignore list
#define IDS_SEARCH_INVISIBLE_CAPTION 61595  // ... to the invisible list
#define IDS_SEARCH_VISIBLE_CAPTION 61640    // ... to the visible list
// ---- directory: the other directories ----
#define IDD_OTHER_DIRECTORIES 297      // the other directories
#define IDC_OTHER_MAIN 1268            // other directories: the main directory
#define IDC_OTHER_SERVICE 1269         // other directories: one of the services
#define IDC_OTHER_SERVICES 1349        // other directories: the services
// ---- messaging: the file request window ----
#define IDD_SEND_FILE 151              // the file request window
#define IDC_FILE_SEND_SELECT 3         // file request: Select
#define IDC_FILE_SEND_NAMES 1160       // file request: the files text
#define IDC_FILE_SEND_SIZE 1161        // file request: the total size

// ---- phone details and dialing windows ----
#define IDD_DIALING 1616                // the dialing window ("Dialing user")
#define IDC_DIALING_NUMBER 1499         // dialing: the location's number (read-only)
#define IDC_DIALING_LOCATION 1002       // dialing: the user's locations
#define IDC_DIALING_STATUS 1003         // dialing: the status text
#define IDC_DIALING_RETRIEVE 1004       // dialing: Retrieve From User
#define IDC_DIALING_AREA_CODE 1005      // dialing: the area code (read-only)
#define IDC_DIALING_DIAL_TEXT 1006      // dialing: the number to dial (editable)
#define IDC_DIALING_SETTINGS 1011       // dialing: Change My Phone Settings (hidden)
#define IDC_DIALING_CLOSE 1012          // dialing: Close
#define IDC_DIALING_DIAL 1016           // dialing: Click To Dial
#define IDC_DIALING_REMINDER 1022       // dialing: Add To Reminder
#define IDC_DIALING_UIN 1098            // dialing: the user's number
#define IDC_DIALING_NICK 1099           // dialing: the user's nick
#define IDC_DIALING_EMAIL 1100          // dialing: the user's e-mail
#define IDC_DIALING_LAST_LOCATION 1498  // dialing: the last location's name
#define IDC_DIALING_UPDATED 1500        // dialing, details: the last-updated text
#define IDC_DIALING_COUNTRY 1501        // dialing: the country (disabled)
#define IDC_DIALING_MANUAL 1508         // dialing: Enter Manually
#define IDC_DIALING_EXTENSION 1540      // dialing: the extension (read-only)
#define IDD_PHONE_DETAILS 1621          // a user's phone details ("Phone Info")
#define IDC_DETAILS_NUMBER 1000         // details: the number
#define IDC_DETAILS_AREA_CODE 1001      // details: the area code
#define IDC_DETAILS_LOCATION 1002       // details: the locations and "Empty" slots
#define IDC_DETAILS_SAVE 1003           // details: Save
#define IDC_DETAILS_RENAME 1004         // details: Rename
#define IDC_DETAILS_EXTENSION 1007      // details: the extension
#define IDC_DETAILS_COUNTRY 1008        // details: the country
#define IDC_DETAILS_UPDATE 1016         // details: Update From User
#define IDC_DETAILS_STATUS 1507         // details: the status text
#define IDC_DETAILS_DELETE 1539         // details: Delete
#define IDS_PHONE_DETAILS_DECLINED      61650  // "The user declined to send his phone details."
#define IDS_PHONE_DETAILS_RETRIEVED     61809  // "Phone details retrieved successfully."
#define IDS_PHONE_DETAILS_NONE          61810  // "No phone details available."

// ---- preferences dialog ----
#define IDD_PREFS 1541                  // the preferences ("Owner Prefs For: %s"), eleven tabs
#define IDC_PREFS_DEFAULTS 3            // preferences: restore the defaults
#define IDD_PREFS_BLANK 1699            // preferences: a page with nothing on it yet
#define IDD_PREFS_LIST 1539             // preferences: the contact list page
#define IDC_LP_COLOR_ONLINE 1000        // list page: colour of the on-line group
#define IDC_LP_ON_TOP 1001              // list page: main window always on top
#define IDC_LP_AUTO_HIDE 1002           // list page: hide the main window after N seconds
#define IDC_LP_SORT 1005                // list page: sort the lists
#define IDC_LP_COLOR_OFFLINE 1007       // list page: colour of the off-line group
#define IDC_LP_COLOR_LAST 1008          // list page: colour of the last status
#define IDC_LP_COLOR_AUTHORIZE 1009     // list page: colour of those awaiting authorization
#define IDC_LP_COLOR_NOTIFY 1010        // list page: colour of the future users
#define IDC_LP_COLOR_UNLISTED 1011      // list page: colour of those not in the list
#define IDC_LP_MOVE_TOP 1012            // list page: the last event's sender to the top
#define IDC_LP_ONLINE_ONLY 1013         // list page: show only on-line contacts
#define IDC_LP_LIST_COLOR 1014          // list page: the list's background colour
#define IDC_LP_MENU_LEFT 1015           // list page: menus on the left button
#define IDC_LP_NO_ADD_FRIEND 1016       // list page: no add-user buttons
#define IDC_LP_POPUP 1017               // list page: bring the window up on an event
#define IDC_LP_HIDE_SPIN 1038           // list page: the hide time's arrows
#define IDC_LP_HIDE_TIME 1157           // list page: the hide time, seconds
#define IDC_LP_BLINK 1216               // list page: signal in the taskbar
#define IDC_LP_USE_COLOR 1287           // list page: use the background colour
#define IDC_LP_FLOAT_TOP 1288           // list page: floating windows on top
#define IDD_PREFS_STATUS 1538           // preferences: the status modes page
#define IDC_SP_TRAY 1001                // status page: messages in the tray in all modes
#define IDC_SP_TEXT 1003                // status page: the reply text
#define IDC_SP_NO_ALERT 1005            // status page: no on-line alerts while away
#define IDC_SP_MOVE_NA 1008             // status page: N/A after N minutes of Away
#define IDC_SP_AUTO_AWAY 1031           // status page: Away with the screen saver
#define IDC_SP_URGENT 1032              // status page: urgent messages while occupied
#define IDC_SP_MOVE_AWAY 1288           // status page: Away after N minutes unused
#define IDC_SP_ICON 1340                // status page: the mode's picture
#define IDC_SP_NA_DELAY 1511            // status page: minutes of Away before N/A
#define IDC_SP_NA_SPIN 1512
#define IDC_SP_AWAY_DELAY 1513          // status page: minutes unused before Away
#define IDC_SP_AWAY_SPIN 1514
#define IDC_SP_MODE 1530                // status page: the mode
#define IDC_SP_PRESET 1544              // status page: the mode's preset names
#define IDC_SP_RENAME 1546              // status page: rename the preset
#define IDD_PREFS_FILES 1563            // preferences: the files and add-ons page
#define IDC_FP_FOLDER 1001              // files page: the folder for received files
#define IDC_FP_CHOOSE 1002              // files page: choose the folder
#define IDC_FP_SYS_USE 1005             // files page: the system folder (not supported)
#define IDC_FP_SYS_FOLDER 1012          // files page: the system folder's note
#define IDC_FP_SYS_CHOOSE 1013          // files page: the system folder's chooser
#define IDC_FP_AUTO_UPDATE 1217         // files page: accept add-ons and updates
#define IDC_FP_NO_LOG 1409              // files page: do not log events
#define IDC_FP_SAVE_USER 1410           // files page: a folder per sender
#define IDD_PREFS_RANDOM 1605           // preferences: the random chat page
#define IDC_RP_AVAILABLE 1000           // random page: available for random chat
#define IDC_RP_GROUP 1001               // random page: the group
#define IDC_RP_INFO 1011                // random page: the description
#define IDC_RP_NAME 1013                // random page: the name shown
#define IDC_RP_FIND 1303                // random page: find a random chat partner
#define IDS_PREFS_RESTORE_TEXT 61501    // "All changes will be lost..."
#define IDS_PREFS_RESTORE_CAPTION 61502
#define IDS_RANDOM_NAME_EMPTY_TEXT 61825  // "Enter the name you want to be known by in random chat."
#define IDS_RANDOM_NAME_EMPTY_CAPTION 61826
// ---- search wizards and add/find ----
#define IDD_SEARCH_WIZARD 1550         // the search and future-users wizards' frame
#define IDD_SW_CRITERIA 113            // search wizard: by e-mail, names or number
#define IDD_SW_PROGRESS 103            // both wizards: searching
#define IDD_SW_RESULTS 112             // both wizards: the users found
#define IDD_SW_NOT_FOUND 114           // search wizard: nobody found / future users: the address
#define IDD_SW_LAST 127                // search wizard: add another user?
#define IDD_NW_LAST 1549               // future users: watch another address?
#define IDC_SW_STANDARD_MODE 1139      // search wizard frame: the directory search instead
#define IDC_SW_BY_NAME 1015            // criteria: by nick and names
#define IDC_SW_BY_NUMBER 1016          // criteria: by number
#define IDC_SW_BY_EMAIL 1017           // criteria: by e-mail
#define IDC_SW_EMAIL 1130              // criteria: the address
#define IDC_SW_NICK 1131               // criteria: the nick
#define IDC_SW_FIRST 1132              // criteria: the first name
#define IDC_SW_LAST_NAME 1035          // criteria: the last name
#define IDC_SW_NUMBER 1133             // criteria: the number
#define IDC_SW_ANIMATION 1151          // searching: played while waiting
#define IDC_SW_RETRY 1020              // searching: Retry
#define IDC_SW_STATUS 1152             // searching: what the page waits for
#define IDC_SW_RESULTS 1134            // results: the users found
#define IDC_SW_COUNT 1286              // results: "Found %d User(s)."
#define IDC_SW_ADD 1246                // results: add the chosen user to the list
#define IDC_SW_ADD_LABEL 1443          // results: its label
#define IDC_SW_DETAILS 1081            // results: the chosen user's details
#define IDC_SW_MESSAGE 1082            // results: send him a message
#define IDC_SW_RESULTS_ANIMATION 1285  // results: played until the search ends
#define IDC_SW_INVITE_EMAIL 1008       // not found: the address
#define IDC_SW_INVITE 1018             // not found: invite by e-mail
#define IDC_SW_WATCH 1019              // not found: watch for the registration
#define IDC_SW_ASK_ADD 1020            // not found: ask to be added once he registers
#define IDC_SW_WATCH_LABEL 1262        // not found: the watch's label
#define IDC_SW_PERSONAL 1251           // not found: the personal message
#define IDC_SW_TEXT 1253               // not found: the explanation
#define IDC_SW_TITLE 1254              // not found: the title
#define IDC_SW_OTHER 1460              // not found: other directories
#define IDC_SW_YES 1141                // last: add another user
#define IDC_SW_NO 1142                 // last: no more
#define IDC_NW_YES 1243                // future users' last: watch another address
#define IDC_NW_NO 1244                 // future users' last: no more
#define IDS_NOTIFY_ENTRY_TEXT 61353    // future users: what the watch does
#define IDS_NOTIFY_ENTRY_TITLE 61354   // future users: the entry page's title
#define IDD_ADD_FIND 263               // the add/find users window
#define IDB_ADD_FIND_ITEMS 108         // add/find: the seven items' pictures, side by side
#define IDC_AF_SEARCH 3                // add/find: Search
#define IDC_AF_TITLE_0 1002            // add/find: the titles of items 0..6
#define IDC_AF_TITLE_1 1003
#define IDC_AF_TITLE_2 1004
#define IDC_AF_TITLE_3 1005
#define IDC_AF_TITLE_4 1006
#define IDC_AF_TITLE_5 1007
#define IDC_AF_TITLE_6 1009
#define IDC_AF_TEXT_0 1001             // add/find: the descriptions of items 0..6
#define IDC_AF_TEXT_1 1010
#define IDC_AF_TEXT_2 1011
#define IDC_AF_TEXT_3 1012
#define IDC_AF_TEXT_4 1013
#define IDC_AF_TEXT_5 1014
#define IDC_AF_TEXT_6 1015
// ---- preferences: events and sounds ----
#define IDD_PREFS_EVENTS 107            // preferences, tab 1: how incoming events are met
#define IDC_EVT_SOUNDS_CONFIGURE 1002   // events: Configure (the desktop's sound settings)
#define IDC_EVT_PLAY_SOUNDS 1005        // events: Play Sounds ("All Options" 0x04)
#define IDC_EVT_POPUP 1036              // events: Pop Up Response Dialog ("All Options" 0x01)
#define IDC_EVT_JUMP 1037               // events: Jump to Incoming Event ("All Options" 0x02)
#define IDC_EVT_THRU_SERVER 1038        // events: Auto Send Messages Through Server
#define IDC_EVT_KIND 1529               // events: the request kind whose sub-page shows
#define IDC_EVT_FRAME 1531              // events: the group whose frame holds the sub-pages
#define IDC_EVT_ICON 1532               // events: the request kind's picture
#define IDD_EVENTS_CHAT 1626            // events sub-page: chat requests
#define IDD_EVENTS_FILE 1627            // events sub-page: file requests
#define IDD_EVENTS_URL 1628             // events sub-page: URLs
#define IDD_EVENTS_GAMES 1629           // events sub-page: external-application requests
#define IDC_EVT_CHAT_SHOW 1026          // chat sub-page: show the response window
#define IDC_EVT_CHAT_ACCEPT 1031        // chat sub-page: accept automatically
#define IDC_EVT_CHAT_DECLINE 1032       // chat sub-page: decline automatically
#define IDC_EVT_CHAT_MINIMIZE 1023      // chat sub-page: and minimize the negotiation windows
#define IDC_EVT_CHAT_JOIN 1039          // chat sub-page: join the chat session
#define IDC_EVT_FILE_SHOW 1025          // file sub-page: show the response window
#define IDC_EVT_FILE_RECEIVE 1029       // file sub-page: receive automatically
#define IDC_EVT_FILE_DECLINE 1030       // file sub-page: decline automatically
#define IDC_EVT_FILE_MINIMIZE 1022      // file sub-page: and minimize
#define IDC_EVT_FILE_NOT_LISTED 1536    // file sub-page: decline from users not on the list
#define IDC_EVT_FILE_OVERWRITE 1288     // file sub-page: always overwrite existing files
#define IDC_EVT_URL_SHOW 1027           // URL sub-page: show the response window
#define IDC_EVT_URL_BOOKMARK 1033       // URL sub-page: add to the bookmarks automatically
#define IDC_EVT_URL_DECLINE 1034        // URL sub-page: decline automatically
#define IDC_EVT_URL_BROWSER 1537        // URL sub-page: open the address in the browser
#define IDC_EVT_GAMES_SHOW 1533         // games sub-page: show the response window
#define IDC_EVT_GAMES_ACCEPT 1534       // games sub-page: accept automatically
#define IDC_EVT_GAMES_DECLINE 1535      // games sub-page: decline automatically
#define IDD_USER_SOUNDS 1642            // a user's own sounds for his events
#define IDD_GLOBAL_SOUNDS 1643          // the owner's default sounds ("General sound config")
#define IDC_SND_ALERT_CHECK 1019        // sounds, Online Alert row: on
#define IDC_SND_ALERT_EDIT 1015         // ... its file
#define IDC_SND_ALERT_SELECT 1050       // ... Select
#define IDC_SND_ALERT_TEST 1051         // ... Test
#define IDC_SND_ALERT_ICON 1049         // ... its picture
#define IDC_SND_MESSAGE_CHECK 1053      // sounds, Message row: on
#define IDC_SND_MESSAGE_EDIT 1054
#define IDC_SND_MESSAGE_SELECT 1055
#define IDC_SND_MESSAGE_TEST 1056
#define IDC_SND_MESSAGE_ICON 1052
#define IDC_SND_CHAT_CHECK 1020         // sounds, Chat row: on
#define IDC_SND_CHAT_EDIT 1058
#define IDC_SND_CHAT_SELECT 1059
#define IDC_SND_CHAT_TEST 1060
#define IDC_SND_CHAT_ICON 1057
#define IDC_SND_FILE_CHECK 1030         // sounds, File row: on
#define IDC_SND_FILE_EDIT 1066
#define IDC_SND_FILE_SELECT 1067
#define IDC_SND_FILE_TEST 1068
#define IDC_SND_FILE_ICON 1065
#define IDC_SND_URL_CHECK 1021          // sounds, URL row: on
#define IDC_SND_URL_EDIT 1062
#define IDC_SND_URL_SELECT 1063
#define IDC_SND_URL_TEST 1064
#define IDC_SND_URL_ICON 1061
#define IDC_SND_EXT_CHECK 1022          // sounds, Voice/Video/Games row: on
#define IDC_SND_EXT_EDIT 1070
#define IDC_SND_EXT_SELECT 1071
#define IDC_SND_EXT_TEST 1072
#define IDC_SND_EXT_ICON 1069
#define IDC_SND_CONTACT_CHECK 1027      // sounds, Contact (or General) row: on
#define IDC_SND_CONTACT_EDIT 1077
#define IDC_SND_CONTACT_SELECT 1078
#define IDC_SND_CONTACT_TEST 1079
#define IDC_SND_CONTACT_ICON 1080
#define IDC_SND_CONTACT_LABEL 1581      // defaults: the Contact row's name
#define IDC_SND_GENERAL_LABEL 1582      // defaults: "General", shown in its place
#define IDC_SND_PHONE_CHECK 1026        // sounds, Phone row: on
#define IDC_SND_PHONE_EDIT 1074
#define IDC_SND_PHONE_SELECT 1075
#define IDC_SND_PHONE_TEST 1076
#define IDC_SND_PHONE_ICON 1073
#define IDC_SND_USERID_CHECK 1035       // sounds, User ID row: on (per-user only)
#define IDC_SND_USERID_EDIT 1036
#define IDC_SND_USERID_SELECT 1037
#define IDC_SND_USERID_TEST 1038
#define IDC_SND_USERID_ICON 1048
#define IDC_SND_DEFAULTS 1046           // per-user: opens the owner's defaults
#define IDC_SND_SAME_FOR_ALL 1550       // sounds: one sound file for all events
#define IDC_SND_ALERT_ORDER 1081        // defaults: the User ID sound before or after the alert
#define IDC_SND_NAME_ORDER 1082         // defaults: the user name sound before or after each sound
#define IDS_SOUND_SETTINGS_CAPTION 61746  // "Sound Settings for %s"
#define IDS_SOUND_FILE_MISSING 61783      // "The sound file for \"%s\" is missing or is not a wave file."
#define IDD_TEST_EVENTS_TABS 3942       // test form: a tabbed dialog as wide as the preferences
// ---- preferences: servers, connection, mail ----
#define IDD_SERVER_ENTRY 1542           // one server, or one text of a list ("Server Address")
#define IDC_SERVER_TEXT 1192            // server entry: the host (or the text)
#define IDC_SERVER_PORT 1193            // server entry: the port
#define IDC_SERVER_PORT_LABEL 1383      // server entry: the port's label
#define IDC_SERVER_PROMPT 1413          // server entry: what to type
#define IDC_SERVER_FIELD_LABEL 1459     // server entry: the text's label
#define IDD_PREFS_SERVERS 1537          // preferences: the servers
#define IDC_SERVERS_LIST 1189           // servers: the list, first tried first
#define IDC_SERVERS_ADD 1000            // servers: Add
#define IDC_SERVERS_DELETE 1001         // servers: Delete
#define IDC_SERVERS_MOVE_TOP 1005       // servers: the server that answered moves to the top
#define IDC_SERVERS_UP 1007             // servers: Move Up
#define IDC_SERVERS_DOWN 1008           // servers: Move Down
#define IDD_PREFS_CONNECTION 1547       // preferences: the connection
#define IDC_CONN_NETWORK 1028           // connection: network (LAN)
#define IDC_CONN_DIALUP 1029            // connection: modem or other dial-up device
#define IDC_CONN_FIREWALL 1416          // connection: behind a firewall or proxy
#define IDC_CONN_NO_FIREWALL 1417       // connection: no firewall
#define IDC_CONN_FIREWALL_SETUP 1341    // connection: the firewall wizard
#define IDC_CONN_GIVEN_IP 1009          // connection: always use the real address
#define IDC_CONN_SPLASH 1010            // connection: the announcements
#define IDC_CONN_LAUNCH_BROWSER 1288    // connection: browser on connecting
#define IDC_CONN_AUTO_SLEEP 1007        // connection: sleep mode when disconnected
#define IDC_CONN_OLD_SOCKETS 1008       // connection: the 16-bit dialer library (hidden here)
#define IDC_CONN_STARTUP 1006           // connection: start with the desktop session
#define IDC_CONN_GIVE_STATS 1287        // connection: the usage survey
#define IDC_CONN_DETECT 1583            // connection: the network-detection program
#define IDD_PREFS_EMAIL 1557            // preferences: e-mail
#define IDC_EMAIL_SYSTEM_MAILER 1268    // e-mail: the desktop's mail program
#define IDC_EMAIL_OTHER_MAILER 1269     // e-mail: another program
#define IDC_EMAIL_PATH 1270             // e-mail: the program's path
#define IDC_EMAIL_COMMAND 1273          // e-mail: its command line ("%e" the address)
#define IDC_EMAIL_BROWSE 1274           // e-mail: Browse
#define IDC_EMAIL_ICON 1275             // e-mail: the program's picture
#define IDC_EMAIL_SMTP 1276             // e-mail: the outgoing (SMTP) server
#define IDC_EMAIL_SEPARATOR 1277        // e-mail: between several recipients
#define IDC_EMAIL_INSERT_ADDRESS 4      // e-mail: insert "%e"
#define IDD_PREFS_MAIL_CHECK 1559       // preferences: checking for mail
#define IDC_MAILCHK_USER 1271           // mail check: the account
#define IDC_MAILCHK_PASSWORD 1272       // mail check: the password (masked)
#define IDC_MAILCHK_SOUND 1287          // mail check: play a sound on new mail
#define IDC_MAILCHK_PERIODIC 1288       // mail check: every N minutes
#define IDC_MAILCHK_LAUNCH 1289         // mail check: start the mail program on new mail
#define IDC_MAILCHK_SERVER 1293         // mail check: the POP3 server
#define IDC_MAILCHK_MINUTES 1294        // mail check: the minutes
#define IDC_MAILCHK_SPIN 1295           // mail check: the minutes' arrows
#define IDC_MAILCHK_NOW 1318            // mail check: Check Now
#define IDC_MAILCHK_SOUNDS 1322         // mail check: the sound's settings
#define IDC_MAILCHK_HEADERS 1570        // mail check: read the headers
#define IDD_MAIL_CHECK 1564             // the mail check window
#define IDC_MAIL_CHECK_TEXT 1326        // mail check window: what happened
#define IDC_MAIL_CHECK_ANIMATION 1327   // mail check window: played while checking
#define IDD_TEST_NET_TABS 3930          // test form: a tabbed dialog for the preferences' pages
#define IDS_SERVER_ADD_CAPTION 61551    // "Add Server"
#define IDS_SERVER_ADD_PROMPT 61552     // what the add dialog asks
#define IDS_CONNECTION_CHANGED 61542    // disconnect and connect again
#define IDS_CONNECTION_CHANGED_CAPTION 61543
#define IDS_OLD_SOCKETS_CHANGED 61548   // the program must be restarted
#define IDS_OLD_SOCKETS_CAPTION 61589
#define IDS_MAIL_CHECK_BUSY_CAPTION 61525
#define IDS_MAIL_CHECK_BUSY 61526       // another program must not read the box meanwhile
#define IDS_MAIL_LAUNCH_NOTE 61590      // the program starts only when the e-mail page names it
#define IDS_MAIL_LAUNCH_CAPTION 61591
#define IDS_MAIL_SETTINGS_CHECK 61455   // check the mail server settings
#define IDS_MAIL_CHECKED 61456          // "The mailbox was checked."
#define IDS_MAIL_LOGIN_REFUSED 61405    // the mail server refused the log-in (its text is the core's)
#define IDS_MAIL_ODD_ANSWER 61406       // the mail server did not answer as expected
#define IDS_MAIL_NO_CONNECTION 61408    // no connection to the mail server
// ---- phone requests ----
#define IDD_PHONE_REPLY 1609            // a contact's answer to a phone request ("Phone Request Reply")
#define IDD_PHONE_REQUEST_PANE 1613     // incoming-event pane: a phone request
#define IDD_PHONE_SETTINGS_PANE 1614    // incoming-event pane: a phone-details request
#define IDD_SENDING_PHONE_REPLY 1618    // "Sending Phone Reply"
#define IDC_PREQ_SUBJECT 1000           // request pane: the subject
#define IDC_PREQ_WILL_CALL_WHEN 1002    // request pane: when, for "I will call you"
#define IDC_PREQ_DIAL 1003              // request pane: Dial User
#define IDC_PREQ_CALL_ME_WHEN 1004      // request pane: when, for "Please call me"
#define IDC_PREQ_OTHER_TEXT 1008        // request pane: the other text
#define IDC_PREQ_SETTINGS 1011          // request pane: Change My Phone Settings
#define IDC_PREQ_REMINDER 1017          // request pane, reply: Add To Reminder
#define IDC_PREQ_CALL_ME 1020           // request pane: please call me
#define IDC_PREQ_WILL_CALL 1021         // request pane: I will call you
#define IDC_PREQ_OTHER 1028             // request pane: other
#define IDC_PREQ_LABEL 1494             // request pane: what the requester asks
#define IDC_PREQ_SEND 1495              // request pane: Send
#define IDC_PREQ_LOCATION 1538          // request pane: the owner's location
#define IDC_PSET_APPROVAL 1017          // details pane: the approval setting (hidden)
#define IDC_PSET_LOCATIONS 1460         // details pane: the owner's locations, checked
#define IDC_PSET_DECLINE 1502           // details pane: Decline
#define IDC_PSET_SEND 1503              // details pane: Send Phone Details
#define IDC_PREPLY_DIAL 1012            // reply: Dial User
#define IDC_PREPLY_WHEN 1270            // reply: the when text
#define IDC_PREPLY_LABEL 1505           // reply: what the contact answered
#define IDC_PREPLY_ANIMATION 1327       // sending reply: the animation
#define IDC_PREPLY_STATUS 1328          // sending reply: the status line
#define IDS_PHONE_WILL_CALL_YOU 61648   // "I will call you"
#define IDS_PHONE_CALL_ME_LABEL 61649   // "Please call me"
// ---- security and random chat ----
#define IDD_RANDOM_CHAT 102            // the random chat partner window
#define IDC_RANDOM_GROUPS 1004         // random chat: the interest groups
#define IDC_RANDOM_ANIMATION 1005      // random chat: the animation
#define IDC_RANDOM_FIND 1006           // random chat: Find
#define IDC_RANDOM_SEND_CHAT 1007      // random chat: chat request
#define IDC_RANDOM_SEND_URL 1008       // random chat: send URL
#define IDC_RANDOM_SEND_MESSAGE 1010   // random chat: send message
#define IDC_RANDOM_NAME 1011           // random chat: the partner's name
#define IDC_RANDOM_SETTINGS 1341       // random chat: my chat settings
#define IDC_RANDOM_INFO 1466           // random chat: the partner's description
#define IDC_RANDOM_STATUS 1477         // random chat: the status line
#define IDS_RANDOM_READY 61624         // "Ready to search."
#define IDS_RANDOM_PREPARING 61625     // "Preparing the search..."
#define IDS_RANDOM_CONNECTING 61626    // "Connecting to the server..."
#define IDS_RANDOM_NOT_FOUND 61629     // "No user was found..."
#define IDS_RANDOM_FOUND 61630         // "User found."
#define IDS_RANDOM_NO_INFO 61631       // "No information could be obtained..."
#define IDS_RANDOM_TRY_AGAIN 61804     // "No new user was found, try again."
#define IDD_SECURITY 1566              // the security dialog
#define IDC_SECURITY_GUIDE 3           // security: the web guide
#define IDC_SECURITY_ANIMATION 1363    // security: the animation
#define IDD_SECURITY_OPTIONS 1567      // security: the options page
#define IDC_SEC_ANYONE 1364            // options: anyone may add me
#define IDC_SEC_AUTHORIZE 1365         // options: my authorization is required
#define IDC_SEC_PASSWORD 1366          // options: the new password
#define IDC_SEC_CONFIRM 1367           // options: its confirmation
#define IDC_SEC_SAVE_PASSWORD 1368     // options: save the password
#define IDC_SEC_PASSWORD_HELP 1369     // options: about passwords
#define IDC_SEC_HIGH 1007              // options: high protection
#define IDC_SEC_MEDIUM 1008            // options: medium protection
#define IDC_SEC_LOW 1009               // options: low protection
#define IDC_SEC_WEB_PRESENCE 1287      // options: web presence
#define IDC_SEC_HIDE_IP 1528           // options: hide my address
#define IDD_IGNORE_LIST 1568           // security: the ignore page
#define IDC_IGNORE_USERS 1335          // ignore: the list
#define IDC_IGNORE_ADD 1336            // ignore: Add To Ignore List
#define IDC_IGNORE_REMOVE 2            // ignore: Remove From Ignore List
#define IDC_IGNORE_ONLY_LISTED 1006    // ignore: messages only from my contact list
#define IDC_IGNORE_PAGER 1007          // ignore: no pager messages
#define IDC_IGNORE_MAIL 1008           // ignore: no e-mail notices
#define IDC_IGNORE_MULTI 1009          // ignore: no multi-recipient messages
#define IDC_IGNORE_SECURE 1010         // ignore: secure clients only
#define IDC_IGNORE_SCOPE 1349          // ignore: from whom multi-recipient messages are refused
#define IDD_INVISIBLE_LIST 1608        // security: the invisible page
#define IDC_INVISIBLE_USERS 1483       // invisible: the list
#define IDC_INVISIBLE_ADD 1484         // invisible: Add To Invisible List
#define IDC_INVISIBLE_REMOVE 1485      // invisible: Remove From Invisible List
#define IDD_VISIBLE_LIST 1617          // security: the visible page
#define IDC_VISIBLE_USERS 1488         // visible: the list
#define IDC_VISIBLE_ADD 1486           // visible: Add To Visible List
#define IDC_VISIBLE_REMOVE 1487        // visible: Remove From Visible List
#define IDS_HIGH_SECURITY_CAPTION 61476   // "High Security"
#define IDS_HIGH_SECURITY 61477           // remember the password
#define IDS_IGNORE_MOVE_CAPTION 61498     // moving a contact to the ignore list
#define IDS_IGNORE_MOVE 61499
#define IDS_ONLY_LISTED_CAPTION 61512     // messages only from the contact list
#define IDS_ONLY_LISTED 61513
#define IDS_INVISIBLE_MOVE_CAPTION 61628  // moving a contact to the invisible list
#define IDS_VISIBLE_MOVE_CAPTION 61638    // ... to the visible list
#define IDS_VISIBLE_MOVE 61644
#define IDS_INVISIBLE_MOVE 61645
#define IDS_HIDE_IP 61793                 // hiding the address comes gradually
#define IDS_HIDE_IP_CAPTION 61794
// ---- phone-book window ----
#define IDR_PHONEBOOK_MENU 238                 // the phone-book window's menu
#define ID_PHONEBOOK_NEW_FOLDER         32881  // "New Folder"
#define ID_PHONEBOOK_IMPORT             32883  // "Import"
#define ID_PHONEBOOK_EXPORT             32884  // "Export"
#define ID_PHONEBOOK_CLOSE              32885  // "Close"
#define ID_PHONEBOOK_SORT               32886  // "Sort Alphabetically"
#define IDS_PHONEBOOK_DELETE_FOLDER_CAPTION 61367  // "Delete Folder"
#define IDS_PHONEBOOK_DELETE_FOLDER     61368  // "Delete this folder and everything in it? ..."
#define IDS_PHONEBOOK_DELETE_USER_CAPTION 61369  // "Delete User"
#define IDS_PHONEBOOK_DELETE_USER       61370  // "Delete %s? The user is removed from ..."
#define IDS_PHONEBOOK_EXPORT_FAILED     61375  // "The address book cannot be written."
#define IDS_PHONEBOOK_EXPORT_CAPTION    61376  // "Export Address Book"
#define IDS_PHONEBOOK_IMPORT_FAILED     61377  // "The address book cannot be opened."
#define IDS_PHONEBOOK_IMPORT_CAPTION    61378  // "Import Address Book"
// ---- external applications ----
#define IDD_EXTERNAL_APPS_PAGE 108         // the preferences' external applications page
#define IDC_EXTAPPS_ADD 1000               // applications page: Add
#define IDC_EXTAPPS_CHANGE 1001            // applications page: Change
#define IDC_EXTAPPS_UPDATE 1002            // applications page: Update From Server
#define IDC_EXTAPPS_DELETE 1003            // applications page: Delete
#define IDC_EXTAPPS_LIST 1022              // applications page: the definitions
#define IDD_EXTERNAL_APP 1540              // a definition ("External Application")
#define IDC_EXTAPP_BROWSE 3                // definition: browse for the program
#define IDC_EXTAPP_VARIABLES 4             // definition: the command line's variables
#define IDC_EXTAPP_SERVER_BROWSE 5         // definition: browse for the server program
#define IDC_EXTAPP_SERVER_VARIABLES 6      // definition: the server command line's variables
#define IDC_EXTAPP_PATH 1012               // definition: the program
#define IDC_EXTAPP_COMMAND 1013            // definition: the command line
#define IDC_EXTAPP_NAME 1014               // definition: the name
#define IDC_EXTAPP_SERVER_PATH 1015        // definition: the server program
#define IDC_EXTAPP_SERVER_COMMAND 1016     // definition: the server command line
#define IDC_EXTAPP_ICON 1191               // definition: the program's picture
#define IDC_EXTAPP_SERVER_ICON 1192        // definition: the server program's picture
#define IDC_EXTAPP_OK 1221                 // definition: OK
#define IDC_EXTAPP_SERVERS 1222            // definition: the servers list
#define IDC_EXTAPP_COMMAND_LABEL 1233      // definition: the command line's label
#define IDC_EXTAPP_CLIENT_SERVER 1380      // definition: client and server programs
#define IDC_EXTAPP_SERVER_LINE 1381        // definition: the line above the server part
#define IDD_EXTERNAL_PARAMS 286            // a definition's parameters
#define IDC_PARAMS_BROWSE 3                // parameters: browse for the program
#define IDC_PARAMS_EDIT1 1341              // parameters: edit the first parameter's values
#define IDC_PARAMS_EDIT2 1342              // parameters: ... the second's
#define IDC_PARAMS_EDIT3 1343              // parameters: ... the third's
#define IDC_PARAMS_VALUE1 1349             // parameters: the first parameter's value
#define IDC_PARAMS_VALUE2 1351             // parameters: the second's
#define IDC_PARAMS_VALUE3 1352             // parameters: the third's
#define IDC_PARAMS_FRAME1 1427             // parameters: the first parameter's frame (its name)
#define IDC_PARAMS_FRAME2 1428             // parameters: the second's
#define IDC_PARAMS_FRAME3 1429             // parameters: the third's
#define IDC_PARAMS_SERVERS 1431            // parameters: the servers list
#define IDC_PARAMS_PATH 1509               // parameters: the program
#define IDC_PARAMS_PATH_LABEL 1510         // parameters: the program's label
#define IDD_LIST_EDIT 264                  // a list of texts edited
#define IDC_LISTEDIT_LIST 1222             // list edit: the texts
#define IDC_LISTEDIT_ADD 1382              // list edit: Add
#define IDC_LISTEDIT_DELETE 1383           // list edit: Delete
#define IDC_LISTEDIT_CHANGE 1384           // list edit: Change
#define IDC_LISTEDIT_LABEL 1432            // list edit: the label
#define IDR_EXTAPP_VARIABLES_MENU 164      // the command lines' variables (its first popup)
#define ID_EXTAPP_VAR_EMAIL 32852          // variables: the user's e-mail (%e)
#define ID_EXTAPP_VAR_NICK 32853           // variables: the user's nick (%h)
#define ID_EXTAPP_VAR_FIRST 32854          // variables: the user's first name (%f)
#define ID_EXTAPP_VAR_LAST 32855           // variables: the user's last name (%l)
#define ID_EXTAPP_VAR_IP 32857             // variables: the user's IP address (%i)
#define IDS_EXTAPP_SERVERS_LABEL 61546     // the servers list's label
#define IDS_EXTAPP_PARAMS_LABEL 61547      // a parameter's values' label
#define IDS_EXTAPP_SERVER_CAPTION 61537    // a server entry's caption
#define IDS_EXTAPP_SERVER_PROMPT 61510     // a server entry's prompt
#define IDS_EXTAPP_VALUE_CAPTION 61554     // a parameter value's caption
#define IDS_EXTAPP_VALUE_PROMPT 61553      // a parameter value's prompt
#define IDS_EXTAPP_VALUE_LABEL 61585       // a parameter value's field label
