// The MRAID 2.0 container: window.mraid for the ad, window.mraidbridge between it and the native
// side, which sends commands through __kelvaneCommand and answers through the bridge's fire calls.
(function () {
  var bridge = window.mraidbridge = {};
  var mraid = window.mraid = {};

  var STATES = mraid.STATES = {
    LOADING: 'loading', DEFAULT: 'default', EXPANDED: 'expanded', RESIZED: 'resized', HIDDEN: 'hidden'
  };
  var EVENTS = mraid.EVENTS = {
    ERROR: 'error', READY: 'ready', VIEWABLE_CHANGE: 'viewableChange', STATE_CHANGE: 'stateChange',
    SIZE_CHANGE: 'sizeChange'
  };
  mraid.CLOSE_BUTTON_POSITION = {
    TOP_LEFT: 'top-left', TOP_RIGHT: 'top-right', CENTER: 'center', BOTTOM_LEFT: 'bottom-left',
    BOTTOM_RIGHT: 'bottom-right', TOP_CENTER: 'top-center', BOTTOM_CENTER: 'bottom-center'
  };

  var state = STATES.LOADING;
  var placementType = 'unknown';
  var viewable = false;
  var expandProperties = { width: -1, height: -1, useCustomClose: false, isModal: true };
  var expandSizeSet = false;
  var resizeProperties = {
    width: -1, height: -1, offsetX: -1, offsetY: -1, customClosePosition: 'top-right', allowOffscreen: true
  };
  var resizePropertiesSet = false;
  var currentPosition = { x: 0, y: 0, width: 0, height: 0 };
  var defaultPosition = null;
  var maxSize = { width: 0, height: 0 };
  var screenSize = { width: -1, height: -1 };
  var orientationProperties = { allowOrientationChange: false, forceOrientation: 'none' };
  var supportProperties = {};
  var listeners = {};

  var send = function (command) { window.__kelvaneCommand(command); };
  var copyMembers = function (from, to) {
    for (var key in from) { if (Object.prototype.hasOwnProperty.call(from, key)) { to[key] = from[key]; } }
  };
  var copyOf = function (object) { var copy = {}; copyMembers(object, copy); return copy; };

  // A listener that throws ends that broadcast.
  var broadcast = function (event, args) {
    var registered = listeners[event];
    if (!registered) { return; }
    try {
      var list = registered.slice();
      for (var i = 0; i < list.length; i++) { list[i].apply(null, args); }
    } catch (e) {}
  };
  var fireError = function (message, action) { broadcast(EVENTS.ERROR, [message, action]); };

  // Validators by property; each answers whether the value may be taken.
  var isNumber = function (v) { return typeof v === 'number' && !isNaN(v); };
  var isBool = function (v) { return typeof v === 'boolean'; };
  var expandValidators = {
    width: function (v) { return isNumber(v) && v >= 0; },
    height: function (v) { return isNumber(v) && v >= 0; },
    useCustomClose: isBool,
    isModal: isBool
  };
  var resizeValidators = {
    width: function (v) { return isNumber(v) && v >= 50; },
    height: function (v) { return isNumber(v) && v >= 50; },
    offsetX: isNumber,
    offsetY: isNumber,
    allowOffscreen: isBool,
    customClosePosition: function (v) { return typeof v === 'string'; }
  };
  var validate = function (validators, properties, action) {
    for (var key in properties) {
      if (!Object.prototype.hasOwnProperty.call(properties, key)) { continue; }
      var validator = validators[key];
      if (!validator) {
        fireError('Invalid property specified - ' + key + '.', action);
        return false;
      }
      if (!validator(properties[key])) {
        fireError('Value of property ' + key + '<' + properties[key] + '> is not valid type.', action);
        return false;
      }
    }
    return true;
  };

  var changeHandlers = {
    state: function (value) {
      var fromLoading = state === STATES.LOADING && value === STATES.DEFAULT;
      state = value;
      if (!fromLoading) { broadcast(EVENTS.STATE_CHANGE, [state]); }
    },
    viewable: function (value) {
      // The native side sends the text "true" or "false"; kept as text, "false" would
      // read as viewable to a page that tests isViewable().
      viewable = value === true || value === 'true';
      broadcast(EVENTS.VIEWABLE_CHANGE, [viewable]);
    },
    expandProperties: function (value) { copyMembers(value, expandProperties); },
    placementType: function (value) { placementType = value; },
    screenSize: function (value) { copyMembers(value, screenSize); },
    currentPosition: function (value) {
      copyMembers(value, currentPosition);
      if (defaultPosition === null) { defaultPosition = copyOf(currentPosition); }
      broadcast(EVENTS.SIZE_CHANGE, [currentPosition.width, currentPosition.height]);
    },
    maxSize: function (value) {
      copyMembers(value, maxSize);
      if (!expandSizeSet) {
        expandProperties.width = maxSize.width;
        expandProperties.height = maxSize.height;
      }
    },
    support: function (value) { copyMembers(value, supportProperties); }
  };

  bridge.fireReadyEvent = function () { broadcast(EVENTS.READY, []); };
  bridge.fireChangeEvent = function (changes) {
    for (var key in changes) {
      if (Object.prototype.hasOwnProperty.call(changes, key) && changeHandlers[key]) {
        changeHandlers[key](changes[key]);
      }
    }
  };
  bridge.fireErrorEvent = function (message, action) { fireError(message, action); };

  bridge.close = function () { send('close'); };
  bridge.expand = function (url, props) {
    send('expand?url=' + (url ? encodeURIComponent(url) : '') + '&width=' + props.width +
         '&height=' + props.height + '&useCustomClose=' + props.useCustomClose);
  };
  bridge.open = function (url) { send('open?url=' + encodeURIComponent(url)); };
  bridge.playVideo = function (url) { send('playVideo?url=' + encodeURIComponent(url)); };
  bridge.useCustomClose = function (flag) { send('useCustomClose?useCustomClose=' + flag); };
  bridge.resize = function (p) {
    send('resize?width=' + p.width + '&height=' + p.height + '&offsetX=' + p.offsetX + '&offsetY=' + p.offsetY +
         '&customClosePosition=' + p.customClosePosition + '&allowOffscreen=' + p.allowOffscreen);
  };

  var knownEvent = function (event) {
    for (var key in EVENTS) { if (EVENTS[key] === event) { return true; } }
    return false;
  };

  mraid.getVersion = function () { return '2.0'; };
  mraid.addEventListener = function (event, listener) {
    if (!event || !listener) {
      fireError('Both event and listener are required.', 'addEventListener');
    } else if (!knownEvent(event)) {
      fireError('Unknown event: ' + event, 'addEventListener');
    } else {
      var list = listeners[event] = listeners[event] || [];
      for (var i = 0; i < list.length; i++) { if (String(list[i]) === String(listener)) { return; } }
      list.push(listener);
    }
  };
  mraid.removeEventListener = function (event, listener) {
    if (!event) {
      fireError('Must specify an event.', 'removeEventListener');
      return;
    }
    if (!listener) {
      delete listeners[event];
      return;
    }
    var list = listeners[event];
    if (!list) {
      fireError('No listeners currently registered for event', 'removeEventListener');
      return;
    }
    for (var i = 0; i < list.length; i++) {
      if (String(list[i]) === String(listener)) { list.splice(i, 1); break; }
    }
    if (list.length === 0) { delete listeners[event]; }
  };
  mraid.close = function () {
    if (state === STATES.HIDDEN) { fireError('Ad is already hidden', 'close'); } else { bridge.close(); }
  };
  mraid.expand = function (url) {
    if (state === STATES.EXPANDED) { fireError('Ad is already expanded', 'expand'); } else { bridge.expand(url, expandProperties); }
  };
  mraid.open = function (url) {
    if (!url) { fireError('URL is required.', 'open'); } else { bridge.open(url); }
  };
  mraid.useCustomClose = function (flag) {
    expandProperties.useCustomClose = flag;
    bridge.useCustomClose(flag);
  };
  mraid.setExpandProperties = function (properties) {
    if (!validate(expandValidators, properties, 'setExpandProperties')) { return; }
    if (properties.hasOwnProperty('width')) { expandProperties.width = properties.width; expandSizeSet = true; }
    if (properties.hasOwnProperty('height')) { expandProperties.height = properties.height; expandSizeSet = true; }
    if (properties.hasOwnProperty('useCustomClose')) { expandProperties.useCustomClose = properties.useCustomClose; }
  };
  mraid.resize = function () {
    if (state === STATES.EXPANDED) {
      fireError('Ad is in expanded state', 'resize');
    } else if (!resizePropertiesSet) {
      fireError('Resize properties are not set', 'resize');
    } else {
      bridge.resize(resizeProperties);
    }
  };
  mraid.setResizeProperties = function (properties) {
    if (!validate(resizeValidators, properties, 'setResizeProperties')) { return; }
    var names = ['width', 'height', 'offsetX', 'offsetY', 'customClosePosition', 'allowOffscreen'];
    for (var i = 0; i < names.length; i++) {
      if (properties.hasOwnProperty(names[i])) { resizeProperties[names[i]] = properties[names[i]]; }
    }
    resizePropertiesSet = true;
  };
  mraid.playVideo = function (url) { bridge.playVideo(url); };
  mraid.getState = function () { return state; };
  mraid.isViewable = function () { return viewable; };
  mraid.getPlacementType = function () { return placementType; };
  mraid.getExpandProperties = function () { return copyOf(expandProperties); };
  mraid.getResizeProperties = function () { return copyOf(resizeProperties); };
  mraid.getMaxSize = function () { return copyOf(maxSize); };
  mraid.getScreenSize = function () { return copyOf(screenSize); };
  mraid.getCurrentPosition = function () { return copyOf(currentPosition); };
  mraid.getDefaultPosition = function () { return copyOf(defaultPosition || currentPosition); };
  mraid.getOrientationProperties = function () { return copyOf(orientationProperties); };
  mraid.supports = function (feature) { return supportProperties[feature] === true; };
  mraid.setOrientationProperties = function () {
    fireError('setOrientationProperties not supported', 'setOrientationProperties');
  };
  mraid.createCalendarEvent = function () { fireError('createCalendarEvent is not supported', 'createCalendarEvent'); };
  mraid.storePicture = function () { fireError('storePicture is not supported', 'storePicture'); };
})();
