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
#define IDB_TIPS_PICTURE 225       // tips: the side picture
#define IDB_SEARCHING 294          // animated button: searching, played once
#define IDB_MENU_BUTTON 311        // the main window's menu button, 74 pixels per picture
#define IDB_CONNECTING 325         // animated button: connecting, looping
#define IDB_MENU_STRIP 157         // the side strip of the menus (22 x 167, 16 colours)
#define IDB_SHARED_ICONS 159       // the shared image list: 103 pictures of 16 x 16, magenta mask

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
#define IDC_TEST_PAGE_EDIT 3910    // test page: the edit

// ---- Cursors ----
#define IDC_SPLIT_SIDE 30980       // a split bar between panes side by side
#define IDC_SPLIT_STACKED 30981    // a split bar between stacked panes
