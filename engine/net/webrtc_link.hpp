// One webrtcbin peer connection (data channels only) in a pipeline of its own, used by the
// WebRTC room socket. Created and negotiated on the socket's GLib thread; sends may come from
// any thread; teardown runs on a thread of its own since webrtcbin can block in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "eng/net/ice_servers.hpp"
#include "eng/net/peer_id.hpp"
#include "eng/net/room_socket.hpp"
#include "eng/net/signal_protocol.hpp"

typedef struct _GstElement GstElement;
typedef struct _GstWebRTCDataChannel GstWebRTCDataChannel;
typedef struct _GBytes GBytes;

namespace eng {

// The failure that this end noticed itself (ICE gave up), unlike the closes that the other end
// caused.
inline constexpr std::string_view PEER_CONNECTION_FAILED = "peer connection failed";

// What a link tells its socket. Called on GStreamer's threads.
class LinkEvents {
 public:
  virtual ~LinkEvents() = default;
  virtual void local_description(const PeerId& peer, SessionDescription description) = 0;
  virtual void local_candidate(const PeerId& peer, IceCandidate candidate) = 0;
  virtual void channel_open(const PeerId& peer, std::size_t channel) = 0;
  virtual void message(const PeerId& peer, std::size_t channel, GBytes* data) = 0;
  virtual void link_failed(const PeerId& peer, std::string reason) = 0;
};

struct LinkSetup {
  std::vector<ChannelConfig> channels;  // negotiated with ids 0, 1, ... on both ends
  WebRtcIceServers ice;
  bool loopback_only = false;
  // Buffered bytes per channel beyond which a send is refused.
  std::size_t reliable_buffer_cap = 4u << 20;
  std::size_t unreliable_buffer_cap = 256u << 10;
};

class WebRtcLink {
 public:
  // Nothing when the pipeline cannot be built (webrtcbin missing) or started; `error` says why.
  static std::shared_ptr<WebRtcLink> create(const PeerId& peer, const LinkSetup& setup,
                                            std::weak_ptr<LinkEvents> events, std::string& error);
  ~WebRtcLink();
  WebRtcLink(const WebRtcLink&) = delete;
  WebRtcLink& operator=(const WebRtcLink&) = delete;

  const PeerId& peer() const { return peer_; }
  bool is_offerer() const { return offerer_; }
  bool has_remote_description() const { return remote_set_; }

  // The offer is made here, once; webrtcbin's negotiation-needed signal is not used since it
  // can fire twice.
  void create_offer();
  // An offer is answered at once. False when the SDP does not parse.
  bool apply_remote_description(const SessionDescription& description);
  // Candidates that come before the remote description wait for it.
  void add_remote_candidate(const IceCandidate& candidate);

  // Any thread. The caller has checked that the channel is open: webrtcbin leaks what is sent
  // on a channel that is not.
  SendStatus send(std::size_t channel, std::span<const std::uint8_t> packet);

  // Detaches every signal handler, then on a background thread closes the channels that have
  // nothing queued, flushes the SCTP encoder (a dead peer with queued reliable data can
  // otherwise hold the stop for minutes) and stops the pipeline.
  void tear_down();

 private:
  WebRtcLink() = default;
  void connect(void* instance, const char* signal, void* callback, std::size_t channel);

  PeerId peer_{};
  std::weak_ptr<LinkEvents> events_;
  std::vector<ChannelConfig> configs_;
  std::size_t reliable_cap_ = 0;
  std::size_t unreliable_cap_ = 0;
  GstElement* pipeline_ = nullptr;
  GstElement* webrtc_ = nullptr;
  std::vector<GstWebRTCDataChannel*> channels_;
  std::vector<std::pair<void*, unsigned long>> handlers_;
  std::vector<IceCandidate> pending_candidates_;
  bool offerer_ = false;
  bool remote_set_ = false;
  bool torn_down_ = false;
};

}  // namespace eng
