# The tutorial pages: one template per registry id that has a screen, written to the bundle's
# tutorials folder and checked like the other layouts.
set(TUTORIAL_PAGES
  "1|Match 3 Bubbles"
  "2|Bounce Shots"
  "3|Limited Moves"
  "4|Helpful Critters"
  "5|Streaks"
  "6|Bubble Swap"
  "7|Clear The Top"
  "8|Boss Levels"
  "9|Pop The Pigs"
  "10|Rotating Levels"
  "11|Timed Levels"
  "12|Free The Critters"
  "13|Rainbow Bubble"
  "14|Fireball Bubble"
  "15|Foggy Bad Bubble"
  "16|Pack Blitz"
  "17|Thorns Bad Bubble"
  "18|Quilla Bombs"
  "19|Orchel Colour Burst"
  "20|Ovelia Power"
  "21|Thudo Power"
  "22|Wood Blocks"
  "23|Stone Blocks"
  "24|Glass Blocks"
  "25|Pay to Fill"
  "26|Rainbow Reminder"
  "27|Pack Bomb"
  "29|Pack Splash"
  "30|Honey Comb"
  "31|Karro Power"
  "32|Third Boost"
  "33|Mushroom"
  "34|Skeen Power"
  "35|Sandstorms"
  "36|Bubble Plus"
  "37|Bubble Minus"
  "38|Flitz Power"
  "39|Lava Bubble"
  "40|Yselde Power"
  "41|Collect Eggs"
  "42|Flower One"
  "43|Flower Two"
  "45|Tammel Power"
  "46|Splash Flower"
  "47|Pimo Power"
  "48|Lindra Power"
  "49|Pack Burst"
  "50|Peeplets Power"
  "51|Purchase Anger Meter"
  "52|Eagle Eye"
  "53|Unlimited Lives Bonus"
  "55|Zephra Power"
  "56|Halloween Karro Power"
  "57|Super Karro Power"
  "58|Fizz Fruit"
  "59|Spin Fruit"
  "60|Super Fireball"
  "62|Infinite Level First Play"
  "63|Dromund Power"
  "64|Super Rainbow"
  "65|Collect Eggs Summer"
  "61|Infinite Level Unlock"
  "66|A Guest Bird Is Here")
set(TUTORIAL_LAYOUTS)
foreach(page ${TUTORIAL_PAGES})
  string(REPLACE "|" ";" fields "${page}")
  list(GET fields 0 TUTORIAL_ID)
  list(GET fields 1 TUTORIAL_TITLE)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/tutorials/tutorial.json.in
                 ${CMAKE_CURRENT_BINARY_DIR}/tutorials/tutorial_${TUTORIAL_ID}.json @ONLY)
  list(APPEND TUTORIAL_LAYOUTS ${CMAKE_CURRENT_BINARY_DIR}/tutorials/tutorial_${TUTORIAL_ID}.json)
endforeach()
add_custom_command(
  OUTPUT ${STAMPS}/tutorials.stamp
  COMMAND layoutcheck --sources ${CMAKE_SOURCE_DIR}/source --bound popup_panel --bound text_title --bound text_ok
          --fonts ${KELVANE_BAKED_FONTS}/fonts_EN.json ${TUTORIAL_LAYOUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BUNDLE}/tutorials ${STAMPS}
  COMMAND ${CMAKE_COMMAND} -E copy ${TUTORIAL_LAYOUTS} ${BUNDLE}/tutorials
  COMMAND ${CMAKE_COMMAND} -E touch ${STAMPS}/tutorials.stamp
  DEPENDS layoutcheck ${TUTORIAL_LAYOUTS} ${CMAKE_CURRENT_SOURCE_DIR}/tutorials/tutorial.json.in ${GAME_SOURCES}
          ${KELVANE_BAKED_FONTS}/fonts_EN.json
  COMMENT "Checking and copying the tutorial pages"
  VERBATIM)
add_custom_target(tutorial_pages DEPENDS ${STAMPS}/tutorials.stamp)
add_dependencies(tutorial_pages baked_fonts)
