// The scoring rules of games kept on this computer. The store hands every call the whole
// document as JSON text and writes back what comes out; nothing here touches a file.
var QuelvoLocalRules = (function () {
  "use strict";

  var SCHEMA = 1;
  var RULES = "live-local-v1";
  var FINAL_PERIOD = 99;

  // Points a play may be worth, and how many periods a game has unless its format says.
  var SPORTS = {
    volleyball: { points: [1], sets: true },
    water_polo: { points: [1], periods: 4 },
    basketball: { points: [1, 2, 3], periods: 4 },
    soccer: { points: [1], periods: 2 },
    field_hockey: { points: [1], periods: 4 },
    football: { points: [1, 2, 3, 6], periods: 4 },
    flag_football: { points: [1, 2, 3, 6], periods: 4 },
    baseball: { points: [1, 2, 3, 4], innings: 9 },
    softball: { points: [1, 2, 3, 4], innings: 7 },
    lacrosse: { points: [1], periods: 4 }
  };

  function fail(message) {
    throw new Error(message);
  }

  function sportOf(game) {
    var key = String(game.sport || "").trim().toLowerCase().replace(/ /g, "_");
    var sport = SPORTS[key];
    if (!sport) fail("This sport cannot be scored on this computer.");
    return sport;
  }

  function isInteger(value) {
    return typeof value === "number" && Math.floor(value) === value && isFinite(value);
  }

  function side(value) {
    if (value !== "home" && value !== "away") fail("A play needs the team \"home\" or \"away\".");
    return value;
  }

  function period(value, game) {
    if (value === undefined) return game.current_period || 1;
    if (!isInteger(value) || value < 1 || value > 30) fail("The period is not valid.");
    return value;
  }

  function periodsOf(sport, game) {
    var metadata = game.metadata || {};
    if (sport.innings) {
      var innings = metadata.scheduled_innings;
      return isInteger(innings) && innings > 0 ? innings : sport.innings;
    }
    if (sport.sets) return metadata.period_format === "best_of_3" ? 3 : 5;
    return metadata.period_structure === "halves" ? 2 : sport.periods;
  }

  // A volleyball set goes to 25 (15 in the deciding set), won by two.
  function setWinner(home, away, deciding) {
    var target = deciding ? 15 : 25;
    if (home >= target && home - away >= 2) return "home";
    if (away >= target && away - home >= 2) return "away";
    return null;
  }

  // Scores are always recomputed from the plays, so an edit or a deletion can never leave
  // them out of step.
  function recompute(document) {
    var game = document.game;
    var sport = sportOf(game);
    var byPeriod = {};
    document.plays.forEach(function (play) {
      var key = String(play.period);
      var pair = byPeriod[key] || (byPeriod[key] = { team: 0, opponent: 0 });
      if (play.team === "home") pair.team += play.points;
      else pair.opponent += play.points;
    });
    game.period_scores = byPeriod;
    if (sport.sets) {
      var sets = periodsOf(sport, game);
      var wins = { team: 0, opponent: 0 };
      Object.keys(byPeriod).forEach(function (key) {
        var winner = setWinner(byPeriod[key].team, byPeriod[key].opponent, Number(key) === sets);
        if (winner === "home") wins.team += 1;
        if (winner === "away") wins.opponent += 1;
      });
      game.period_wins = wins;
      game.team_score = wins.team;
      game.opponent_score = wins.opponent;
      return;
    }
    var totals = { team: 0, opponent: 0 };
    Object.keys(byPeriod).forEach(function (key) {
      totals.team += byPeriod[key].team;
      totals.opponent += byPeriod[key].opponent;
    });
    game.team_score = totals.team;
    game.opponent_score = totals.opponent;
  }

  function findPlay(document, id) {
    for (var i = 0; i < document.plays.length; i++) {
      if (document.plays[i].id === id) return i;
    }
    fail("That play is no longer in this game.");
  }

  function points(value, sport) {
    if (sport.points.indexOf(value) < 0) fail("A play of this sport cannot be worth " + value + ".");
    return value;
  }

  function addPlay(document, command) {
    var sport = sportOf(document.game);
    var payload = command.payload;
    var play = {
      id: "play-" + (document.next_play || 1),
      request_id: command.requestId,
      team: side(payload.team),
      points: points(payload.points === undefined ? 1 : payload.points, sport),
      period: period(payload.period, document.game)
    };
    if (typeof payload.note === "string") play.note = payload.note.slice(0, 160);
    document.next_play = (document.next_play || 1) + 1;
    document.plays.push(play);
    return play.id;
  }

  function updatePlay(document, command) {
    var sport = sportOf(document.game);
    var payload = command.payload;
    var play = document.plays[findPlay(document, payload.playId)];
    if (payload.team !== undefined) play.team = side(payload.team);
    if (payload.points !== undefined) play.points = points(payload.points, sport);
    if (payload.period !== undefined) play.period = period(payload.period, document.game);
    return play.id;
  }

  function deletePlay(document, command) {
    var index = findPlay(document, command.payload.playId);
    return document.plays.splice(index, 1)[0].id;
  }

  var STATUSES = ["scheduled", "live", "completed"];

  function stageChange(document, command) {
    var game = document.game;
    var payload = command.payload;
    if (payload.status !== undefined) {
      if (STATUSES.indexOf(payload.status) < 0) fail("The game status is not valid.");
      game.status = payload.status;
    }
    if (payload.period !== undefined) game.current_period = period(payload.period, game);
    if (game.status === "completed") game.current_period = FINAL_PERIOD;
    else if (game.status === "live" && !game.current_period) game.current_period = 1;
  }

  function setFormat(document, command) {
    var game = document.game;
    var sport = sportOf(game);
    var value = command.payload.value;
    game.metadata = game.metadata || {};
    if (sport.innings) {
      if (!isInteger(value) || value < 1 || value > 15) fail("The number of innings is not valid.");
      game.metadata.scheduled_innings = value;
    } else if (sport.sets) {
      if (value !== "best_of_3" && value !== "best_of_5") fail("The set format is not valid.");
      game.metadata.period_format = value;
    } else {
      if (value !== "halves" && value !== "quarters") fail("The period format is not valid.");
      game.metadata.period_structure = value;
    }
  }

  function setSituation(document, command) {
    var game = document.game;
    if (!sportOf(game).innings) fail("Only baseball and softball have a diamond.");
    var payload = command.payload;
    var outs = payload.outs === undefined ? 0 : payload.outs;
    if (!isInteger(outs) || outs < 0 || outs > 3) fail("The number of outs is not valid.");
    var runners = payload.runners || {};
    game.metadata = game.metadata || {};
    game.metadata.situation = {
      outs: outs,
      runners: { first: runners.first === true, second: runners.second === true,
                 third: runners.third === true }
    };
  }

  function updateGame(document, command) {
    var game = document.game;
    var payload = command.payload;
    if (typeof payload.opponent === "string" && payload.opponent.trim()) {
      game.opponent = payload.opponent.slice(0, 160);
    }
    if (typeof payload.location === "string") game.location = payload.location.slice(0, 160);
  }

  var ACTIONS = {
    "add-play": addPlay,
    "update-play": updatePlay,
    "delete-play": deletePlay,
    "update-game": updateGame,
    "set-game-format": setFormat,
    "set-diamond-situation": setSituation,
    "stage-change": stageChange,
    // This computer is the only scorer: there is no lock to claim and no one to keep alive.
    "claim-lock": function () {},
    "release-lock": function () {},
    "heartbeat": function () {}
  };

  function create(request) {
    var game = structuredClone(request.game);
    sportOf(game);
    game.status = game.status || "scheduled";
    game.team_score = 0;
    game.opponent_score = 0;
    var document = {
      schema: SCHEMA,
      rules: RULES,
      revision: 0,
      deviceId: request.deviceId,
      game: game,
      plays: [],
      history: []
    };
    recompute(document);
    return document;
  }

  function applied(document, requestId) {
    for (var i = 0; i < document.history.length; i++) {
      if (document.history[i].request_id === requestId) return document.history[i];
    }
    return null;
  }

  function command(request) {
    var document = structuredClone(request.document);
    var order = request.command;
    if (typeof order.requestId !== "string" || !order.requestId) fail("A command needs a request id.");
    var earlier = applied(document, order.requestId);
    if (earlier) {
      return {
        document: document,
        receipt: { duplicate: true, requestId: order.requestId, revision: document.revision,
                   playId: earlier.play_id || null }
      };
    }
    if (request.expectedRevision !== document.revision) {
      fail("The score changed in another window. Reload the scorekeeper to continue.");
    }
    var action = ACTIONS[order.action];
    if (!action) fail("Unknown scoring action.");
    if (order.payload === null || typeof order.payload !== "object") fail("A command needs a payload.");
    var playId = action(document, order) || null;
    recompute(document);
    document.revision += 1;
    document.history.push({ request_id: order.requestId, action: order.action,
                            revision: document.revision, play_id: playId });
    return {
      document: document,
      receipt: { duplicate: false, requestId: order.requestId, revision: document.revision,
                 playId: playId }
    };
  }

  return {
    invoke: function (text) {
      var request = JSON.parse(text);
      if (request.operation === "create") return JSON.stringify(create(request));
      if (request.operation === "command") return JSON.stringify(command(request));
      fail("Unknown local scoring operation.");
    }
  };
})();
