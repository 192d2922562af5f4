# The tutorial pages: one template per registry id that has a screen, written to the bundle's
# tutorials folder and checked like the other layouts.
set(TUTORIAL_PAGES
  "1|Match 3 Bubbles|Tutorial_Match"
  "2|Bounce Shots|Tutorial_Bounce"
  "3|Limited Moves|Tutorial_Clock"
  "4|Helpful Critters|Tutorial_Nature"
  "5|Streaks|Tutorial_Special"
  "6|Bubble Swap|Tutorial_Match"
  "7|Clear The Top|Tutorial_Match"
  "8|Boss Levels|Tutorial_Pigs"
  "9|Pop The Pigs|Tutorial_Pigs"
  "10|Rotating Levels|Tutorial_Match"
  "11|Timed Levels|Tutorial_Clock"
  "12|Free The Critters|Tutorial_Nature"
  "13|Rainbow Bubble|Tutorial_Special"
  "14|Fireball Bubble|Tutorial_Special"
  "15|Foggy Bad Bubble|Tutorial_Special"
  "16|Pack Blitz|Tutorial_Pigs"
  "17|Thorns Bad Bubble|Tutorial_Special"
  "18|Quilla Bombs|Tutorial_Quilla"
  "19|Orchel Colour Burst|Tutorial_Orchel"
  "20|Ovelia Power|Tutorial_Ovelia"
  "21|Thudo Power|Tutorial_Thudo"
  "22|Wood Blocks|Tutorial_Blocks"
  "23|Stone Blocks|Tutorial_Blocks"
  "24|Glass Blocks|Tutorial_Blocks"
  "25|Pay to Fill|Tutorial_Clock"
  "26|Rainbow Reminder|Tutorial_Special"
  "27|Pack Bomb|Tutorial_Pigs"
  "29|Pack Splash|Tutorial_Pigs"
  "30|Honey Comb|Tutorial_Nature"
  "31|Karro Power|Tutorial_Karro"
  "32|Third Boost|Tutorial_Special"
  "33|Mushroom|Tutorial_Nature"
  "34|Skeen Power|Tutorial_Skeen"
  "35|Sandstorms|Tutorial_Special"
  "36|Bubble Plus|Tutorial_Match"
  "37|Bubble Minus|Tutorial_Match"
  "38|Flitz Power|Tutorial_Flitz"
  "39|Lava Bubble|Tutorial_Special"
  "40|Yselde Power|Tutorial_Yselde"
  "41|Collect Eggs|Tutorial_Nature"
  "42|Flower One|Tutorial_Nature"
  "43|Flower Two|Tutorial_Nature"
  "45|Tammel Power|Tutorial_Tammel"
  "46|Splash Flower|Tutorial_Nature"
  "47|Pimo Power|Tutorial_Pimo"
  "48|Lindra Power|Tutorial_Lindra"
  "49|Pack Burst|Tutorial_Pigs"
  "50|Peeplets Power|Tutorial_Peeplets"
  "51|Purchase Anger Meter|Tutorial_Special"
  "52|Eagle Eye|Tutorial_Special"
  "53|Unlimited Lives Bonus|Tutorial_Special"
  "55|Zephra Power|Tutorial_Zephra"
  "56|Halloween Karro Power|Tutorial_HalloweenKarro"
  "57|Super Karro Power|Tutorial_SuperKarro"
  "58|Fizz Fruit|Tutorial_Nature"
  "59|Spin Fruit|Tutorial_Nature"
  "60|Super Fireball|Tutorial_Special"
  "62|Infinite Level First Play|Tutorial_Match"
  "63|Dromund Power|Tutorial_Dromund"
  "64|Super Rainbow|Tutorial_Special"
  "65|Collect Eggs Summer|Tutorial_Nature"
  "61|Infinite Level Unlock|-"
  "66|A Guest Bird Is Here|Tutorial_Skeen")
# The third field names the page's picture, a file under images/tutorials/wp/ that loads only
# with its page; "-" keeps the page's image widget, whose texture the page's own code sets.
set(TUTORIAL_IMAGE [=[
      "images": [
        {
          "id": "tutorial_image",
          "image_src": "tutorial_image.png",
          "source": 2055078145,
          "x": 320,
          "y": 450,
          "preferredWidth": 400,
          "preferredHeight": 260,
          "scaleX": 1,
          "scaleY": 1
        }
      ],]=])
set(TUTORIAL_PICTURE_FILE [=[
      "images": [],
      "imageFileIcons": [
        {
          "ver": 1,
          "id": "tutorial_picture",
          "fileName": "images/tutorials/wp/@TUTORIAL_PICTURE@.webp",
          "x": 320,
          "y": 450,
          "preferredWidth": 400,
          "preferredHeight": 260,
          "scaleX": 1,
          "scaleY": 1,
          "flipH": false,
          "flipV": false
        }
      ],]=])
set(TUTORIAL_LAYOUTS)
foreach(page ${TUTORIAL_PAGES})
  string(REPLACE "|" ";" fields "${page}")
  list(GET fields 0 TUTORIAL_ID)
  list(GET fields 1 TUTORIAL_TITLE)
  list(GET fields 2 TUTORIAL_PICTURE)
  if(TUTORIAL_PICTURE STREQUAL "-")
    set(TUTORIAL_PICTURE_BLOCK "${TUTORIAL_IMAGE}")
  else()
    string(CONFIGURE "${TUTORIAL_PICTURE_FILE}" TUTORIAL_PICTURE_BLOCK @ONLY)
  endif()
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
