// The publisher's bridge: an ad page's calls to the native side, each sent as one command.
(function () {
  if (typeof window.Zumel === 'undefined') { window.Zumel = {}; }
  if (typeof Zumel.Platform === 'undefined') { Zumel.Platform = {}; }
  if (typeof Zumel.Platform.WebView === 'undefined') { Zumel.Platform.WebView = {}; }
  if (typeof Zumel.Hivelet === 'undefined') { Zumel.Hivelet = {}; }
  if (typeof Zumel.Hivelet.Ads === 'undefined') { Zumel.Hivelet.Ads = {}; }

  var send = function (message) { window.__kelvaneCommand(message); };
  window.callNativeFunction = send;

  var ads = Zumel.Hivelet.Ads;
  ads.trackImpression = function (adId) { send('track?type=impression&id=' + adId); };
  ads.trackClick = function (linkId) { send('track?type=click&id=' + linkId); };
  ads.openAppStore = function (storeId) { send('openAppStore?id=' + storeId); };
  ads.playVideo = function (videoUrl, videoId, link, linkId) {
    send('playVideo?url=' + videoUrl + '&id=' + videoId + '&link=' + link + '&linkId=' + linkId);
  };
  ads.trackCustom = function (customId) { send('track?type=custom&id=' + customId); };
  ads.close = function () { send('close'); };
})();
